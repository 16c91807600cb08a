#pragma once
// What the detail view asks of the web back end: the publisher's rating (a JSON answer
// with a star value and, for some members, a telephone to show first), the page of the
// rating rules and the reservation page of a notice. Addresses are always built on the
// configured web back end, so the account's password digest never goes to a host that
// a server text names.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kemo {

// The most star pictures a rating shows; a larger value from the server is cut here so
// that an absurd answer cannot make an endless label.
inline constexpr int kMaxRatingStars = 10;

struct Rating {
    double star = 0;    // whole and half stars
    std::string phone;  // put in front of the telephone shown; empty for none
};

// The body of "/UserTrust/trustProcess.aspx": a JSON object with "star" (a number, or a
// text holding one) and "phone" (a text). Nothing when the body is not a JSON object or
// its star is not a finite number.
std::optional<Rating> read_rating(std::string_view body);

// The star pictures of a rating from the strip "star.png" (three parts: empty, full,
// half): the whole stars, one half star when there is a remainder, then empty stars up
// to five pictures. 3.5 gives three full, one half and one empty star; 7 seven full ones.
std::string rating_markup(double star);

// Five empty stars: the rating before it arrives.
std::string empty_rating_markup();

// "<base>/UserTrust/trustProcess.aspx?uid=<user id>".
std::string rating_address(std::string_view base, std::int32_t user_id);
// "<base>/UserTrust/trustDemo.aspx?uid=<user id>".
std::string rating_rules_address(std::string_view base, std::int32_t user_id);

struct ReservationValues {
    std::int32_t type_id = 0;     // 1 (cargo) books a truck: type 3; anything else type 4
    std::int32_t user_id = 0;     // the publisher
    std::int32_t global_id = 0;   // the notice
    std::int64_t mid = 0;         // the publisher's member id from the notice's "Ext"
    std::int32_t own_id = 0;      // the logged-in user
    std::string password_digest;  // MD5 of the login password, 32 upper-case hex digits
    std::array<std::uint16_t, 4> randoms{};  // defeat caches on the way
    std::uint32_t tick = 0;
};

// "<base>/tms/BgManage/Defalut.aspx?type=..&uid=..&gid=..&cid=..&id=..&pwd=..&x=.."
// where x is the four randoms as four hex digits each and the tick as eight.
std::string reservation_address(std::string_view base, const ReservationValues& values);

}  // namespace kemo
