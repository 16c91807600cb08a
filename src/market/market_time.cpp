/*
 * Turns publication texts into civil hours and civil hours back into text. Reading moves one
 * position through the text with small digit readers and checks the range of each field before
 * civil_hour, which checks nothing itself, gets them. Writing goes the other way, through
 * day_of_hour and civil_from_days. Nothing is kept between calls, and a time-only text takes its
 * date from the hour the caller passes in.
 */
#include "market/market_time.h"

#include <cstdio>
#include <ctime>

namespace kemo {
namespace {

struct CivilDate {
    std::int64_t year;
    unsigned month, day;
};

// The inverse of days_from_civil. The shift makes years start on 1 March, so a leap day comes last
// and cannot move the months before it. Day 0 becomes 719468: era 4, doe 135080, yoe 369, doy 306,
// mp 10, which gives 1970-01-01.
CivilDate civil_from_days(std::int64_t z) {
    z += 719468;
    // Division truncates towards zero, so negative values are lowered first: -1 must fall in era
    // -1 for doe to stay within 0..146096.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the March-based year, hence the added one.
    return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

// A run of 1..max_digits decimal digits at `pos`; moves `pos` past it.
std::optional<int> digits(std::string_view s, std::size_t& pos, std::size_t max_digits) {
    std::size_t start = pos;
    int value = 0;
    // Callers ask for at most four digits, so value cannot overflow.
    while (pos < s.size() && pos - start < max_digits && s[pos] >= '0' && s[pos] <= '9') {
        value = value * 10 + (s[pos] - '0');
        ++pos;
    }
    if (pos == start) return std::nullopt;
    return value;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

int days_in_month(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// "HH:MM" at `pos` (the rest of the text is not read): the hour of day.
std::optional<int> hour_of_day(std::string_view s, std::size_t pos) {
    const auto hour = digits(s, pos, 2);
    if (!hour || *hour > 23 || pos >= s.size() || s[pos] != ':') return std::nullopt;
    ++pos;
    const auto minute = digits(s, pos, 2);
    if (!minute || *minute > 59) return std::nullopt;
    return hour;
}

}  // namespace

std::optional<MarketHour> hour_of_send_time(std::string_view s, MarketHour current) {
    std::size_t pos = 0;
    while (pos < s.size() && is_blank(s[pos])) ++pos;
    const std::size_t start = pos;
    const auto first = digits(s, pos, 4);
    if (!first) return std::nullopt;

    // Up to four digits were read to tell the two forms apart. The time is read again from start,
    // where "123:00" fails because an hour has at most two digits.
    if (pos < s.size() && s[pos] == ':') {
        // The time of day alone.
        const auto hour = hour_of_day(s, start);
        if (!hour) return std::nullopt;
        MarketHour at = first_hour_of_day(day_of_hour(current)) + *hour;
        // With current at 00h of day 10 (240), "23:50" gives 263, which is past 241, and becomes
        // 239, or 23h of day 9. "01:10" gives 241 and stays.
        if (at > current + 1) at -= kHoursPerDay;
        return at;
    }

    if (pos - start != 4 || pos >= s.size() || (s[pos] != '-' && s[pos] != '/'))
        return std::nullopt;
    const char separator = s[pos++];
    const auto month = digits(s, pos, 2);
    if (!month || pos >= s.size() || s[pos] != separator) return std::nullopt;
    ++pos;
    const auto day = digits(s, pos, 2);
    if (!day || pos >= s.size() || !(is_blank(s[pos]) || s[pos] == 'T')) return std::nullopt;
    while (pos < s.size() && (is_blank(s[pos]) || s[pos] == 'T')) ++pos;
    const auto hour = hour_of_day(s, pos);
    if (!hour) return std::nullopt;
    const int year = *first;
    // The month is tested before days_in_month uses it as an array index.
    if (year < 1970 || *month < 1 || *month > 12 || *day < 1 ||
        *day > days_in_month(year, *month)) {
        return std::nullopt;
    }
    return civil_hour(year, *month, *day, *hour);
}

std::string format_market_day(MarketDay day) {
    const CivilDate date = civil_from_days(day);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02u", static_cast<long long>(date.year),
                  date.month, date.day);
    return buffer;
}

std::string format_market_hour(MarketHour hour) {
    const MarketDay day = day_of_hour(hour);
    char buffer[16];
    // day_of_hour rounds down, so the difference is 0..23 before 1970 too: hour -1 is 23h of day
    // -1.
    std::snprintf(buffer, sizeof buffer, " %02d", static_cast<int>(hour - first_hour_of_day(day)));
    return format_market_day(day) + buffer;
}

MarketHour local_market_hour(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    // The zone offset is dropped, so when clocks go back, two instants an hour apart give the same
    // hour.
    return civil_hour(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour);
}

MarketHour local_market_hour_now() { return local_market_hour(std::chrono::system_clock::now()); }

}  // namespace kemo
