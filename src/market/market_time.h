#pragma once
// Hours and days of the market figures: the wall-clock time of the exchange, counted
// as whole hours (or days) since 1970-01-01 00:00 of that clock, without a time zone.
// Publication times are texts of the server's local time; counting them as civil
// hours keeps "the same hour the day before" 24 hours back and makes midnight an
// ordinary step.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kemo {

using MarketHour = std::int64_t;
using MarketDay = std::int64_t;

inline constexpr MarketHour kHoursPerDay = 24;

constexpr MarketDay day_of_hour(MarketHour hour) {
    return hour >= 0 ? hour / kHoursPerDay : (hour - (kHoursPerDay - 1)) / kHoursPerDay;
}
constexpr MarketHour first_hour_of_day(MarketDay day) { return day * kHoursPerDay; }

// Days since 1970-01-01 of a proleptic Gregorian date (month 1-12, day 1-31).
constexpr std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The civil hour of a date and hour of day (month 1-12, day 1-31, hour 0-23).
constexpr MarketHour civil_hour(int year, int month, int day, int hour_of_day) {
    return days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) *
               kHoursPerDay +
           hour_of_day;
}

// The hour a publication time falls in. Reads "YYYY-MM-DD HH:MM[:SS]" (also with '/' in
// the date and one-digit fields) and, for the time-of-day form a live list keeps
// ("HH:MM[:SS]"), takes the date from `current`: a time more than an hour after the
// current hour belongs to the day before (published before midnight, read after it).
// Nothing for any other text.
std::optional<MarketHour> hour_of_send_time(std::string_view send_time, MarketHour current);

// "YYYY-MM-DD HH" and "YYYY-MM-DD".
std::string format_market_hour(MarketHour hour);
std::string format_market_day(MarketDay day);

// The hour of the local clock at `when`.
MarketHour local_market_hour(std::chrono::system_clock::time_point when);
MarketHour local_market_hour_now();

}  // namespace kemo
