#pragma once
// The client object: one TCP connection to a probed server, the SOTP session on it,
// the business calls and their state, and the threads that keep it all going.
//
// Threads, all owned and joined by the object: the connection manager (connect passes
// and reconnection), one receive thread per connection (inside CCESocket), the
// dispatcher (handlers run here), the keep-alive sender, the re-publish timer, and the
// probe-answer reader (inside ServerSelector).

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "account_record.h"
#include "cce_socket.h"
#include "client_settings.h"
#include "crypter.h"
#include "i_client.h"
#include "info/city_list.h"
#include "receive_queue.h"
#include "resend_list.h"
#include "server_selector.h"
#include "sotp_call_table2.h"
#include "sotp_vocabulary.h"
#include "tick_clock.h"
#include "wake_event.h"

namespace kemo {

class CPPSotp2;

class CgcBaseClient final : public IClient, private SotpCallTable2 {
  public:
    explicit CgcBaseClient(ClientSettings settings, std::shared_ptr<const TickClock> clock =
                                                        std::make_shared<SteadyTickClock>());
    ~CgcBaseClient() override;

    void start() override;
    void stop() override;
    void set_app_name(const std::string& name) override;

    bool AccRegister(const std::string& account, const std::string& password) override;
    bool CityChange(const std::string& city, std::int32_t type) override;
    bool GetHistoryMsg(std::int32_t page) override;
    bool SuperSearch(const std::string& cities, const std::string& key, std::int32_t type) override;
    bool SearchMsg(const std::string& cities, const std::string& key1, const std::string& key2,
                   std::int32_t type) override;
    bool SearchPageMsg(std::int32_t page) override;
    bool GetMyMsg() override;
    bool LogisticInfoSend(std::int32_t type, const std::string& send_to_city,
                          const std::string& start_city, const std::string& message,
                          const std::string& telephone) override;
    bool LogisticInfoReSend(std::int32_t type, const std::string& send_to_city,
                            const std::string& start_city, const std::string& message,
                            const std::string& telephone) override;
    bool DeleteMyMsg(std::int32_t global_id) override;
    bool GetInfoPhone(std::int32_t message_id) override;
    bool GetUserInfo(std::int32_t user_id) override;
    bool ExtractMsg(std::int32_t global_id, const std::string& text) override;
    bool TradedMyMsg(std::int32_t global_id) override;

    bool add_handler(CgcClientHandler* handler) override;
    bool remove_handler(CgcClientHandler* handler) override;

    bool can_send_now() const override;
    bool can_search_city(const std::string& cities) const override;
    std::string get_account() const override;
    std::string get_password() const override;
    std::string current_city() const override;
    void reset_current_city() override;
    std::int32_t current_city_type() const override;

    std::int32_t get_user_id() const override { return account_field(&AccountRecord::user_id); }
    std::string get_rank() const override { return account_field(&AccountRecord::rank); }
    std::string get_city() const override { return account_field(&AccountRecord::city); }
    std::string get_town() const override { return account_field(&AccountRecord::town); }
    std::string get_reference_city() const override;
    std::string get_default_city() const override;
    std::string get_phone1() const override { return account_field(&AccountRecord::phone1); }
    std::string get_phone2() const override { return account_field(&AccountRecord::phone2); }
    std::string get_mobile() const override { return account_field(&AccountRecord::mobile); }
    std::string get_net_phone() const override { return account_field(&AccountRecord::net_phone); }
    std::string get_user_type() const override { return account_field(&AccountRecord::user_type); }
    std::string get_gender() const override { return account_field(&AccountRecord::gender); }
    std::string get_name() const override { return account_field(&AccountRecord::name); }
    std::string get_card_id() const override { return account_field(&AccountRecord::card_id); }
    std::string get_company() const override { return account_field(&AccountRecord::company); }
    std::string get_credit_site() const override {
        return account_field(&AccountRecord::credit_site);
    }
    std::string get_yellow_pages() const override {
        return account_field(&AccountRecord::yellow_pages);
    }
    std::string get_web_site() const override { return account_field(&AccountRecord::web_site); }
    std::string get_address() const override { return account_field(&AccountRecord::address); }
    std::string get_real_name() const override { return account_field(&AccountRecord::real_name); }
    std::string get_vip_id() const override { return account_field(&AccountRecord::vip_id); }
    std::string get_number() const override { return account_field(&AccountRecord::number); }
    std::string get_local_keywords() const override {
        return account_field(&AccountRecord::local_keywords);
    }

    void add_resend(const ResendEntry& entry) override;
    void remove_resend(std::int32_t key) override { resend_list_.remove(key); }
    void clear_resend() override { resend_list_.clear(); }
    std::size_t resend_count() const override { return resend_list_.count(); }
    std::vector<ResendEntry> copy_resend_list() const override { return resend_list_.copy(); }
    std::uint32_t tick_count() const override { return clock_->now_ms(); }
    std::int32_t send_interval() const override {
        return account_field(&AccountRecord::send_interval);
    }
    std::int32_t seconds_until_send() const override;

    std::string last_search_city() const override;
    std::string last_search_key1() const override;
    std::string last_search_key2() const override;
    std::int32_t last_search_type() const override;

    bool has_credentials() const override { return credentials_.load(); }
    bool is_logged_in() const override { return logged_in_.load(); }
    bool is_my_messages_query() const override { return my_messages_.load(); }
    std::string get_session_id() const override { return session_id(); }
    std::string current_server() const override;
    std::string local_address() const override;
    std::string get_client_ip() const override { return account_field(&AccountRecord::client_ip); }
    std::string get_client_key() const override {
        return account_field(&AccountRecord::client_key);
    }
    std::int32_t max_resend() const override { return account_field(&AccountRecord::max_resend); }
    void set_server_address(const std::string& address) override;
    void set_server_forced(bool forced) override;

    // For tests and diagnostics.
    ConnectionState connection_state() const { return socket_.state(); }
    const ServerSelector& server_selector() const { return selector_; }
    // Received texts waiting for the dispatcher.
    std::size_t received_waiting() const { return received_.size(); }
    // Runs one pass of the re-publish timer now (the timer thread runs one a period).
    void run_resend_pass();

  private:
    enum class ManagerState { Initial, Started, Stopped };
    using ConnectionId = CCESocket::ConnectionId;
    using SteadyClock = std::chrono::steady_clock;

    template <typename T>
    T account_field(T AccountRecord::*field) const {
        std::lock_guard lock(account_mutex_);
        return account_.*field;
    }

    // Sends the CALL built from the parameters gathered under the caller's lock_call().
    bool send_call(const SotpOperation& operation);
    bool send_publication(const SotpOperation& operation, std::int32_t type,
                          const std::string& send_to_city, const std::string& start_city,
                          const std::string& message, const std::string& telephone);
    void send_open();
    // The connection the session belongs to, 0 while there is none.
    ConnectionId active_connection() const;
    // A new connection: no session on it yet; the OPEN goes out.
    void begin_session();
    // The connection is closed and forgotten, and its session with it.
    void drop_connection();
    // `connection` ended or stopped answering: reconnect, unless it is an old one.
    void connection_lost(ConnectionId connection);
    // A connect pass found nothing: run the reconnection procedure.
    void schedule_reconnect();
    // Keep-alive bookkeeping: something that expects an answer went out / anything came in.
    void expect_answer();
    void answer_arrived(ConnectionId connection);
    void keep_alive_tick();
    // Reads (and clears) the stop signal meant for a connect attempt.
    bool take_connect_wake();
    CancelCheck cancel_check() const;
    void shut_down();
    bool stopped() const { return manager_state_.load() == ManagerState::Stopped; }
    // Wakes the waiters of `cv` after a change they check under `mutex`, without a lost
    // wake-up: the change was made before, and nobody can be between check and wait.
    static void wake_under(std::mutex& mutex, std::condition_variable& cv);
    // Waits `duration` unless the client is stopped or destroyed first; false then.
    bool pause(std::chrono::milliseconds duration);

    void manager_loop(std::stop_token stop);
    void connect_pass(std::stop_token stop);
    void dispatch_loop(std::stop_token stop);
    void keep_alive_loop(std::stop_token stop);
    void resend_loop(std::stop_token stop);
    // Parses `text` into `message` (the dispatcher's, reused) and acts on it.
    void handle_text(ConnectionId connection, const std::string& text, CPPSotp2& message);
    void pass_to_handlers(const CPPSotp2& message);

    const ClientSettings settings_;
    const std::shared_ptr<const TickClock> clock_;
    const CCityList cities_;
    const CCrypter crypter_;
    ServerSelector selector_;
    ReceiveQueue received_;  // from the receive thread to the dispatcher
    CCESocket socket_;

    std::atomic<ManagerState> manager_state_{ManagerState::Initial};
    std::atomic<bool> credentials_{false};
    std::atomic<bool> logged_in_{false};
    std::atomic<bool> my_messages_{false};
    std::atomic<bool> destroying_{false};

    // Connection manager: requests for a pass, losses to recover from.
    std::mutex manager_mutex_;
    std::condition_variable manager_cv_;
    bool pass_requested_ = false;
    bool lost_ = false;
    WakeEvent connect_wake_;  // interrupts a connect attempt on stop

    // Which connection the session belongs to. Taken together with setting the session
    // id, so that an answer from an old connection never opens a session on a new one.
    mutable std::mutex session_mutex_;
    ConnectionId active_connection_ = 0;

    std::recursive_mutex handler_mutex_;  // held while handlers run
    std::vector<CgcClientHandler*> handlers_;
    std::vector<CgcClientHandler*> dispatch_handlers_;  // the dispatcher's copy of handlers_

    mutable std::mutex account_mutex_;
    AccountRecord account_;

    mutable std::mutex state_mutex_;
    std::string stored_account_, stored_password_;
    std::string current_city_;
    std::int32_t current_city_type_ = 0;
    std::string search_city_, search_key1_, search_key2_;
    std::int32_t search_type_ = 0;
    std::uint32_t last_publish_ = 0;  // tick count, 0 = never
    std::string current_server_;

    std::mutex keep_alive_mutex_;
    std::condition_variable keep_alive_cv_;
    // When the oldest OPEN or ACTIVE still without any answer went out (steady clock,
    // nanoseconds; 0 when nothing is awaited). A connection that stays silent for a
    // whole keep-alive period after that is given up.
    std::atomic<std::int64_t> awaiting_since_{0};

    std::mutex resend_mutex_;
    std::condition_variable_any resend_cv_;
    ResendList resend_list_;

    std::jthread manager_;
    std::jthread dispatcher_;
    std::jthread keep_alive_;
    std::jthread resend_timer_;
};

// The process's one client object, created on the first call with the settings given
// to configure_client (or the defaults). Nothing when it cannot be created.
void configure_client(ClientSettings settings);
IClient* get_client();

}  // namespace kemo
