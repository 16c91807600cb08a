#pragma once
// The information server: SOTP/2.0 over TCP (framed, enciphered), the UDP probe
// answerer, sessions, accounts, the fourteen operations, and the live fan-out of
// notices. One event-loop thread (epoll) serves every connection; other threads
// reach the loop only through the thread-safe operations below, which run their work
// on the loop and wait for it.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "clientcomm/crypter.h"
#include "info/city_list.h"
#include "notice_generator.h"
#include "notice_store.h"
#include "server_accounts.h"

namespace kemo {

class CPPSotp2;
class MessageWriter;
struct RequestHeader;

struct InfoServerConfig {
    std::string bind_address = "127.0.0.1";
    std::uint16_t sotp_port = 8010;  // 0 picks a free port
    std::uint16_t probe_port = 6299;
    double rate = 0;  // generated notices per second
    std::string cipher_key = std::string(CCrypter::kDefaultKey);
    std::size_t max_connections = 20000;
    std::chrono::milliseconds idle_timeout{std::chrono::seconds(90)};
    // Requests a connection may send: a burst, then a steady rate; beyond that it is closed.
    double request_burst = 200;
    double requests_per_second = 100;
    // Output a slow reader may leave unread before it is closed.
    std::size_t max_pending_output = 8 * 1024 * 1024;
    // Failed logins of one account within the window before logins are refused for it.
    int max_login_failures = 5;
    std::chrono::seconds login_failure_window{300};
    // How often pending notices are written to the file.
    std::chrono::milliseconds flush_interval{500};
};

struct InfoServerStats {
    std::size_t connections = 0;
    std::size_t sessions = 0;
    std::size_t logged_in = 0;
    std::size_t notices = 0;
    std::uint64_t published = 0;  // notices published since start
    std::uint64_t delivered = 0;  // live rows (Signs 10 and 12) queued to sessions
    std::uint64_t closed_for_misbehaviour = 0;
    std::uint64_t probes_answered = 0;
    std::uint64_t flood_left = 0;  // notices of the running flood not yet published
};

class InfoServer {
  public:
    InfoServer(InfoServerConfig config, ServerAccounts accounts, std::unique_ptr<NoticeStore> store,
               std::unique_ptr<NoticeGenerator> generator);
    ~InfoServer();
    InfoServer(const InfoServer&) = delete;
    InfoServer& operator=(const InfoServer&) = delete;

    // Binds both ports and starts the loop; throws std::system_error when a port is taken.
    void start();
    // Stops the loop, closes every connection and writes pending notices. Idempotent.
    void stop();

    std::uint16_t sotp_port() const { return sotp_port_; }
    std::uint16_t probe_port() const { return probe_port_; }
    const ServerAccounts& accounts() const { return accounts_; }

    // Administration. Each returns the number of sessions reached (or affected).
    int push_offline(const std::string& account, const std::string& reason);  // Sign 15
    int push_notice(const std::string& account, const std::string& title,
                    const std::string& content);      // Sign 16
    int login_elsewhere(const std::string& account);  // Sign 14
    int drop_all_connections();
    // Closes the account's connection as a server going away closes it: nothing more is
    // queued to it, what was queued is written first. Sessions reached.
    int drop_connection(const std::string& account);
    // Takes effect for probes that arrive after it; those already queued get the old rule.
    void set_probes_enabled(bool enabled);
    bool probes_enabled() const { return probes_enabled_; }
    // Publishes as the account (empty: a networked notice); the notice's GlobalID, or
    // nothing for an unknown account or city or an empty message.
    std::optional<std::int32_t> publish_as(const std::string& account, std::int32_t type,
                                           const std::string& send_to_city,
                                           const std::string& start_city,
                                           const std::string& message, const std::string& phone);
    InfoServerStats stats();
    // Publishes `count` generated notices into `city` as fast as its followers take them:
    // whenever no follower has more than a mebibyte waiting to be sent. False for an
    // unknown city.
    bool flood(const std::string& city, std::uint64_t count);
    // The same across `cities` in turn, at most `per_second` notices a second (0: no
    // limit but the followers' pace). False for an empty list or an unknown city.
    bool flood(const std::vector<std::string>& cities, std::uint64_t count, double per_second);

    // Records the GlobalIDs of the live notices (Sign 10) queued to `account`'s session
    // from now on, in order, forgetting an earlier record; false for an unknown account.
    bool watch_deliveries(const std::string& account);
    struct Deliveries {
        std::string account;             // empty: nothing watched
        std::vector<std::int32_t> live;  // queued to the watched session
        std::uint64_t published = 0;     // published since the watch began, to anyone
    };
    Deliveries deliveries();

    // The parameters of the account's latest SearchMsg as they arrived, and how many it
    // has sent; for tests of what a client sends.
    struct ReceivedSearch {
        std::string from_city, key1, key2;
        std::int32_t type = 0;
        int count = 0;
    };
    std::optional<ReceivedSearch> received_search(const std::string& account);

    // What an application page of the web back end can tell about the values a client put
    // into its address: whether the account exists, its user id, and whether the session
    // id, client key and password digest (MD5, 32 upper-case hexadecimal digits) are those
    // of the account's current login.
    struct AppCredentials {
        bool known = false;
        std::int32_t user_id = 0;
        bool logged_in = false;
        bool session_ok = false;
        bool key_ok = false;
        bool password_ok = false;
    };
    AppCredentials check_app_credentials(const std::string& account, const std::string& sid,
                                         const std::string& client_key,
                                         const std::string& password_digest);

    // The parameters of the account's latest LogisticInfoSend (or LogisticInfoReSend) as
    // they arrived, and how many of each it has sent; for tests of what a client sends.
    struct ReceivedPublish {
        std::int32_t type = 0;
        std::string send_to, start, message, phone;
        int publications = 0;    // LogisticInfoSend calls
        int republications = 0;  // LogisticInfoReSend calls
    };
    std::optional<ReceivedPublish> received_publish(const std::string& account);

  private:
    struct Connection;
    struct AccountState {
        std::uint64_t connection = 0;  // the logged-in session's connection, 0 for none
        int day = -1;
        int published_today = 0;
        std::int64_t last_publish_ms = 0;
        bool has_published = false;
        std::vector<std::int64_t> failures;  // steady milliseconds of failed logins
        // MD5 of the password of the last successful login, as the client's application
        // addresses carry it; the stored password itself is only a salted hash.
        std::string password_digest;
    };

    // Runs `work` on the loop thread (directly when the loop is not running) and waits.
    void run_on_loop(std::function<void()> work);
    void wake();

    void loop();
    void accept_connections();
    void answer_probes();
    void read_connection(Connection& c);
    void write_connection(Connection& c);
    void handle_frame(Connection& c, std::string_view payload);
    void handle_call(Connection& c, const CPPSotp2& message, const RequestHeader& header);
    void run_timers();
    void continue_flood();
    void close_marked();
    void mark_closed(Connection& c, bool misbehaved);

    void send_text(Connection& c, const std::string& text);
    void send_frame(Connection& c, std::string_view frame);
    void answer(Connection& c, std::int32_t result, std::int32_t cid, std::int32_t sign);
    void answer_message(Connection& c, std::int32_t result, std::int32_t cid, std::int32_t sign,
                        const std::string& text_message);
    void send_rows(Connection& c, std::int32_t cid, std::int32_t sign,
                   const std::vector<std::int32_t>& lines, std::int32_t page);

    void on_login(Connection& c, const CPPSotp2& m, std::int32_t cid);
    void on_city_change(Connection& c, const CPPSotp2& m, std::int32_t cid);
    void on_search(Connection& c, NoticeQuery query, std::int32_t cid, std::int32_t sign);
    void on_publish(Connection& c, const CPPSotp2& m, std::int32_t cid, std::int32_t sign);
    void on_change_state(Connection& c, const CPPSotp2& m, std::int32_t cid, std::int32_t sign,
                         const char* state);
    void on_user_info(Connection& c, const CPPSotp2& m, std::int32_t cid);

    void log_out(Connection& c);
    void stop_following(Connection& c);
    void stop_searching(Connection& c);
    Connection* find_connection(std::uint64_t id);
    Connection* session_of(const std::string& account);
    const Notice& publish(Notice notice);
    Notice make_notice(const Account* account, std::int32_t type, std::int32_t city_id,
                       const std::string& send_to_city, const std::string& start_city,
                       const std::string& message, const std::string& phone);
    std::string new_sid();
    std::int64_t now_ms() const;

    InfoServerConfig config_;
    ServerAccounts accounts_;
    std::vector<AccountState> account_states_;
    std::unique_ptr<NoticeStore> store_;
    std::unique_ptr<NoticeGenerator> generator_;
    const CCrypter crypter_;
    const CCityList cities_;

    int epoll_fd_ = -1, listen_fd_ = -1, udp_fd_ = -1, wake_fd_ = -1;
    std::uint16_t sotp_port_ = 0, probe_port_ = 0;
    std::atomic<bool> probes_enabled_{true};
    std::atomic<bool> stopping_{false};
    std::jthread thread_;

    std::mutex post_mutex_;
    std::vector<std::function<void()>> posted_;
    bool loop_running_ = false;  // guarded by post_mutex_

    // Loop-thread state.
    std::uint64_t next_connection_id_ = 16;
    std::unordered_map<std::uint64_t, std::unique_ptr<Connection>> connections_;
    std::vector<std::uint64_t> to_close_;
    std::unordered_map<std::string, std::uint64_t> sessions_;
    std::unordered_map<std::int32_t, std::unordered_set<std::uint64_t>> followers_;
    std::unordered_set<std::uint64_t> searchers_;
    std::unordered_map<std::string, ReceivedSearch> received_searches_;
    std::unordered_map<std::string, ReceivedPublish> received_publishes_;
    InfoServerStats stats_;
    double owed_notices_ = 0;
    std::vector<std::string> flood_cities_;
    std::size_t flood_turn_ = 0;
    std::uint64_t flood_left_ = 0;
    double flood_rate_ = 0;
    std::uint64_t flood_done_ = 0;  // since flood_start_, for the rate
    std::chrono::steady_clock::time_point flood_start_;
    std::optional<std::size_t> watched_account_;
    std::vector<std::int32_t> watched_live_;
    std::uint64_t published_at_watch_ = 0;
    std::chrono::steady_clock::time_point last_tick_, last_sweep_, last_flush_;
    bool listener_paused_ = false;
    std::chrono::steady_clock::time_point listener_resume_;
};

}  // namespace kemo
