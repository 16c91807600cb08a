#pragma once
// The addresses of the side services. Every one ends in the same query:
//   uid=<account>&city=<city>&s=<cache-defeating token>
// with the account name and city as UTF-8, percent-encoded (every byte but the
// unreserved A-Z a-z 0-9 - . _ ~), the way the web back end decodes them.

#include <string>
#include <string_view>

namespace kemo {

// Who a fetch is for: the logged-in account and its current city, read from the session
// when the fetch starts.
struct QueryIdentity {
    std::string account;
    std::string city;
    bool operator==(const QueryIdentity&) const = default;
};

enum class SideService {
    kLoginPicture,  // "/getLoginLogo.aspx?..."
    kApplications,  // "/GetMyAppText.aspx?ver=2&..."
    kTextAds,       // "/GetADTextv2.aspx?ver=2&..."
    kLoginPopup,    // "/loginpopupad.aspx?..."
    kLeftPanel,     // "/advleft.aspx?...": the left web panel's home page, not fetched here
};

// Percent-encodes every byte of `text` outside the unreserved set.
std::string url_encode(std::string_view text);

// "uid=...&city=...&s=<token>".
std::string side_query(const QueryIdentity& who, std::string_view token);

// The whole address of `service` on the back end `base` ("http://host:port", a trailing
// "/" allowed) with the given token.
std::string side_service_url(std::string_view base, SideService service, const QueryIdentity& who,
                             std::string_view token);
// The same with the token of this moment (cache_token_now).
std::string side_service_url(std::string_view base, SideService service, const QueryIdentity& who);

}  // namespace kemo
