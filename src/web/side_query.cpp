/*
 * Builds a side service's address from the base, the path of the service and the query that names
 * the account and city. Each path already ends in "?" or "&", so the query is appended without a
 * separator. Only account and city are percent-encoded on the way.
 */
#include "web/side_query.h"

#include "text/cache_token.h"

namespace kemo {
namespace {

std::string_view path_and_query_start(SideService service) {
    switch (service) {
        case SideService::kLoginPicture:
            return "/getLoginLogo.aspx?";
        case SideService::kApplications:
            return "/GetMyAppText.aspx?ver=2&";
        case SideService::kTextAds:
            return "/GetADTextv2.aspx?ver=2&";
        case SideService::kLoginPopup:
            return "/loginpopupad.aspx?";
        case SideService::kLeftPanel:
            return "/advleft.aspx?";
    }
    return "/";
}

}  // namespace

std::string url_encode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // The high half of the byte picks the first digit, the low half the second: 0xC3 gives
        // "%C3". A plain char may be negative, and its shifted value would then index outside the
        // table.
        const auto b = static_cast<unsigned char>(c);
        const bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
                                (b >= '0' && b <= '9') || b == '-' || b == '.' || b == '_' ||
                                b == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
        }
    }
    return out;
}

// The token goes in as it stands, so it must consist of characters allowed in a query.
std::string side_query(const QueryIdentity& who, std::string_view token) {
    return "uid=" + url_encode(who.account) + "&city=" + url_encode(who.city) +
           "&s=" + std::string(token);
}

std::string side_service_url(std::string_view base, SideService service, const QueryIdentity& who,
                             std::string_view token) {
    while (base.ends_with('/')) base.remove_suffix(1);
    return std::string(base) + std::string(path_and_query_start(service)) + side_query(who, token);
}

std::string side_service_url(std::string_view base, SideService service, const QueryIdentity& who) {
    // The token is taken anew at each call, so an address should be built right before it is used.
    return side_service_url(base, service, who, cache_token_now());
}

}  // namespace kemo
