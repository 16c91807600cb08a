#pragma once
// The application's one way to the information server: connection and session,
// the business calls, and the state that belongs to them. Calls do not wait for
// answers: each returns whether its CALL was sent; the answer reaches the
// registered handlers later, on the dispatch thread. Text is UTF-8.

#include <cstdint>
#include <string>
#include <vector>

#include "resend_list.h"

namespace kemo {

class CgcClientHandler;

class IClient {
  public:
    virtual ~IClient() = default;

    // Connection and session.
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void set_app_name(const std::string& name) = 0;

    // Business calls (API name = operation name).
    virtual bool AccRegister(const std::string& account, const std::string& password) = 0;
    virtual bool CityChange(const std::string& city, std::int32_t type) = 0;
    virtual bool GetHistoryMsg(std::int32_t page) = 0;
    virtual bool SuperSearch(const std::string& cities, const std::string& key,
                             std::int32_t type) = 0;
    virtual bool SearchMsg(const std::string& cities, const std::string& key1,
                           const std::string& key2, std::int32_t type) = 0;
    virtual bool SearchPageMsg(std::int32_t page) = 0;
    virtual bool GetMyMsg() = 0;
    virtual bool LogisticInfoSend(std::int32_t type, const std::string& send_to_city,
                                  const std::string& start_city, const std::string& message,
                                  const std::string& telephone) = 0;
    virtual bool LogisticInfoReSend(std::int32_t type, const std::string& send_to_city,
                                    const std::string& start_city, const std::string& message,
                                    const std::string& telephone) = 0;
    virtual bool DeleteMyMsg(std::int32_t global_id) = 0;
    virtual bool GetInfoPhone(std::int32_t message_id) = 0;
    virtual bool GetUserInfo(std::int32_t user_id) = 0;
    virtual bool ExtractMsg(std::int32_t global_id, const std::string& text) = 0;
    virtual bool TradedMyMsg(std::int32_t global_id) = 0;

    virtual bool add_handler(CgcClientHandler* handler) = 0;
    virtual bool remove_handler(CgcClientHandler* handler) = 0;

    // Publishing throttle and search scope.
    virtual bool can_send_now() const = 0;
    virtual bool can_search_city(const std::string& cities) const = 0;

    virtual std::string get_account() const = 0;
    virtual std::string get_password() const = 0;
    virtual std::string current_city() const = 0;
    virtual void reset_current_city() = 0;
    virtual std::int32_t current_city_type() const = 0;

    // The account record of the last successful login answer.
    virtual std::int32_t get_user_id() const = 0;
    virtual std::string get_rank() const = 0;
    virtual std::string get_city() const = 0;
    virtual std::string get_town() const = 0;
    virtual std::string get_reference_city() const = 0;
    virtual std::string get_default_city() const = 0;
    virtual std::string get_phone1() const = 0;
    virtual std::string get_phone2() const = 0;
    virtual std::string get_mobile() const = 0;
    virtual std::string get_net_phone() const = 0;
    virtual std::string get_user_type() const = 0;
    virtual std::string get_gender() const = 0;
    virtual std::string get_name() const = 0;
    virtual std::string get_card_id() const = 0;
    virtual std::string get_company() const = 0;
    virtual std::string get_credit_site() const = 0;
    virtual std::string get_yellow_pages() const = 0;
    virtual std::string get_web_site() const = 0;
    virtual std::string get_address() const = 0;
    virtual std::string get_real_name() const = 0;
    virtual std::string get_vip_id() const = 0;
    virtual std::string get_number() const = 0;
    virtual std::string get_local_keywords() const = 0;

    // Re-publishing.
    virtual void add_resend(const ResendEntry& entry) = 0;
    virtual void remove_resend(std::int32_t key) = 0;
    virtual void clear_resend() = 0;
    virtual std::size_t resend_count() const = 0;
    virtual std::vector<ResendEntry> copy_resend_list() const = 0;
    virtual std::int32_t send_interval() const = 0;
    virtual std::int32_t seconds_until_send() const = 0;
    // The session's millisecond tick count: the clock of the publishing throttle and of
    // the re-publish timer, which stamps new re-publish entries.
    virtual std::uint32_t tick_count() const = 0;

    // The last search.
    virtual std::string last_search_city() const = 0;
    virtual std::string last_search_key1() const = 0;
    virtual std::string last_search_key2() const = 0;
    virtual std::int32_t last_search_type() const = 0;

    virtual bool has_credentials() const = 0;
    virtual bool is_logged_in() const = 0;
    virtual bool is_my_messages_query() const = 0;
    virtual std::string get_session_id() const = 0;
    virtual std::string current_server() const = 0;
    virtual std::string local_address() const = 0;
    virtual std::string get_client_ip() const = 0;
    virtual std::string get_client_key() const = 0;
    virtual std::int32_t max_resend() const = 0;
    virtual void set_server_address(const std::string& address) = 0;
    virtual void set_server_forced(bool forced) = 0;
};

}  // namespace kemo
