#pragma once
// The account as the login answer describes it.

#include <cstdint>
#include <string>

namespace kemo {

class IResponse;

// The longest publishing interval the client honours (a day), whatever the server says.
inline constexpr std::int32_t kMaxSendInterval = 86'400;

struct AccountRecord {
    std::string account;
    std::int32_t user_id = 0;
    std::string name, rank, city, town, create_city, default_city;
    std::string phone1, phone2, mobile, net_phone, user_type, gender;
    std::string card_id, company, credit_site, yellow_pages, web_site, address, real_name;
    std::int32_t send_interval = 60;  // seconds between publications, 1 to kMaxSendInterval
    std::int32_t max_resend = 10;     // largest re-publish list the windows allow
    std::string vip_id, number;
    std::string local_keywords;  // a vocabulary row, "地方特色关键字|..."
    std::string client_ip, client_key;

    // The city a notice's "CreateCity" is compared with: CreateCity, else City.
    const std::string& reference_city() const { return create_city.empty() ? city : create_city; }
    const std::string& default_or_city() const {
        return default_city.empty() ? city : default_city;
    }
};

// Reads every field from a successful login answer; absent parameters give empty
// text or 0 (and so the defaults of the two intervals).
AccountRecord decode_account(const IResponse& answer);

// "0" -> "", "1" -> "男", "2" -> "女", anything else as received.
std::string gender_text(const std::string& code);

}  // namespace kemo
