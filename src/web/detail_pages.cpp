/*
 * Turns the back end's rating answer into star markup and builds the addresses of the rating,
 * rules and reservation pages. read_rating takes the star value out of the JSON body, and
 * rating_markup draws such a value as pictures. The functions work on their arguments alone.
 */
#include "web/detail_pages.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "text/json_document.h"

namespace kemo {
namespace {

// The last number picks the part of the strip, counted from 0.
constexpr const char* kFullStar = "{i star.png 3 1}";
constexpr const char* kHalfStar = "{i star.png 3 2}";
constexpr const char* kEmptyStar = "{i star.png 3 0}";
constexpr int kShownStars = 5;

// A text must be a number to its end: "3.5" is read, "3.5x" and "" are not. strtod also accepts
// "inf" and "nan", so the caller has to test for finite values.
std::optional<double> number_of(const Json::Value& value) {
    if (value.isNumeric()) return value.asDouble();
    if (value.isString()) {
        const std::string text = value.asString();
        char* end = nullptr;
        const double d = std::strtod(text.c_str(), &end);
        if (end != text.c_str() && *end == '\0') return d;
    }
    return std::nullopt;
}

}  // namespace

std::optional<Rating> read_rating(std::string_view body) {
    const std::optional<Json::Value> document = parse_json_document(body);
    // Tested before the lookups by name, which jsoncpp does not allow on an array or a plain
    // value.
    if (!document || !document->isObject()) return std::nullopt;
    const Json::Value& root = *document;
    const std::optional<double> star = number_of(root["star"]);
    if (!star || !std::isfinite(*star)) return std::nullopt;
    Rating rating;
    rating.star = *star;
    // A phone of another type is ignored and the rating still counts.
    if (root["phone"].isString()) rating.phone = root["phone"].asString();
    return rating;
}

std::string rating_markup(double star) {
    if (!std::isfinite(star)) star = 0;
    // The cut comes before the conversion to int, which is undefined for a value too large for it.
    if (star > kMaxRatingStars) star = kMaxRatingStars;
    const int whole = static_cast<int>(std::trunc(star));
    std::string text;
    int pictures = 0;
    for (int i = 0; i < whole; ++i, ++pictures) text += kFullStar;
    // Any remainder counts as a half: 3.1 gives three full, one half and one empty star, and 5.2
    // gives five full and one half with no empty one.
    if (star > whole && pictures < kMaxRatingStars) {
        text += kHalfStar;
        ++pictures;
    }
    for (; pictures < kShownStars; ++pictures) text += kEmptyStar;
    return text;
}

std::string empty_rating_markup() { return rating_markup(0); }

std::string rating_address(std::string_view base, std::int32_t user_id) {
    return std::string(base) + "/UserTrust/trustProcess.aspx?uid=" + std::to_string(user_id);
}

std::string rating_rules_address(std::string_view base, std::int32_t user_id) {
    return std::string(base) + "/UserTrust/trustDemo.aspx?uid=" + std::to_string(user_id);
}

std::string reservation_address(std::string_view base, const ReservationValues& v) {
    // 24 digits and the terminating zero fit in 40 bytes. Zero padding keeps the length fixed: a
    // random of 10 becomes "000A".
    char x[40];
    std::snprintf(x, sizeof x, "%04X%04X%04X%04X%08X", unsigned(v.randoms[0]),
                  unsigned(v.randoms[1]), unsigned(v.randoms[2]), unsigned(v.randoms[3]),
                  unsigned(v.tick));
    // Nothing is escaped here: the numbers need no escaping, and password_digest has to be plain
    // hex digits as its field says.
    return std::string(base) +
           "/tms/BgManage/Defalut.aspx?type=" + std::to_string(v.type_id == 1 ? 3 : 4) +
           "&uid=" + std::to_string(v.user_id) + "&gid=" + std::to_string(v.global_id) +
           "&cid=" + std::to_string(v.mid) + "&id=" + std::to_string(v.own_id) +
           "&pwd=" + v.password_digest + "&x=" + x;
}

}  // namespace kemo
