/*
 * Checks how the send time of a notice becomes an hour number, and how hours and days convert and
 * print. The current hour is passed in as an argument, so the results do not depend on the real
 * clock. Text that is not a valid time must give no hour at all, not a nearby one.
 */
#include "market/market_time.h"

#include <gtest/gtest.h>

#include <optional>

#include "market_test_support.h"

namespace kemo {
namespace {

using test::kNow;

// A bare time of day may lie one hour ahead and still be today's: 15:10 in hour 14 gives kNow + 1.
// At midnight 1:10 stays today for the same reason, while 23:50 goes to the day before.
TEST(MarketTime, ReadsTheHourOfAPublicationTime) {
    const MarketHour midnight = civil_hour(2024, 3, 11, 0);
    struct Case {
        const char* send_time;
        // Matters only for texts without a date.
        MarketHour current;
        std::optional<MarketHour> hour;
    } const cases[] = {
        {"2024-03-10 14:05:09", kNow, kNow},
        {"2024-03-10 14:05", kNow, kNow},
        {"2024/3/9 8:30:00", kNow, civil_hour(2024, 3, 9, 8)},
        {"  2024-03-10T09:59:59", kNow, civil_hour(2024, 3, 10, 9)},
        {"2024-02-29 23:00:00", kNow, civil_hour(2024, 2, 29, 23)},
        {"2023-12-31 23:59:59", kNow, civil_hour(2023, 12, 31, 23)},
        // The time of day of a live row: today, or yesterday when it is later than now.
        {"13:59:00", kNow, kNow - 1},
        {"15:10:00", kNow, kNow + 1},
        {"23:50:00", midnight, midnight - 1},
        {"00:10:00", midnight, midnight},
        {"1:10", midnight, midnight + 1},
        // Not a time.
        {"", kNow, std::nullopt},
        {"昨天", kNow, std::nullopt},
        {"2023-02-29 10:00:00", kNow, std::nullopt},
        {"2024-13-01 10:00:00", kNow, std::nullopt},
        {"2024-03-10 24:00:00", kNow, std::nullopt},
        {"2024-03-10 10:60", kNow, std::nullopt},
        {"2024-03-10", kNow, std::nullopt},
        {"2024-03/10 10:00", kNow, std::nullopt},
        {"12345:10", kNow, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hour_of_send_time(c.send_time, c.current), c.hour) << c.send_time;
    }
}

TEST(MarketTime, HoursAndDaysAreCivilAndFormatAsTheyRead) {
    // Hours are counted from the start of 1970, so plain subtraction gives distances.
    EXPECT_EQ(civil_hour(1970, 1, 1, 0), 0);
    EXPECT_EQ(format_market_hour(kNow), "2024-03-10 14");
    EXPECT_EQ(format_market_hour(civil_hour(2024, 3, 11, 0) - 1), "2024-03-10 23");
    EXPECT_EQ(format_market_day(day_of_hour(kNow)), "2024-03-10");
    EXPECT_EQ(day_of_hour(civil_hour(2024, 3, 11, 0)) - day_of_hour(kNow), 1);
    // Going to the day and back drops the 14 hours of kNow.
    EXPECT_EQ(first_hour_of_day(day_of_hour(kNow)), civil_hour(2024, 3, 10, 0));
    // The same hour of the day before is always 24 hours back, across a month's end too.
    EXPECT_EQ(civil_hour(2024, 3, 1, 5) - civil_hour(2024, 2, 29, 5), 24);
}

}  // namespace
}  // namespace kemo
