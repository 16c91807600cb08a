/*
 * Checks the 24-character cache token: 16 hex digits from four random numbers, then eight from the
 * tick count. Fixed seeds and ticks are compared with exact tokens, while the token of now is
 * bracketed between two readings of boot_tick_ms(), which is itself held against the system's
 * uptime.
 */
#include "text/cache_token.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace kemo {
namespace {

TEST(CacheToken, FourRandomNumbersThenTheTickCount) {
    // Each random number takes four upper-case hex digits, so 41 is 0029 and 18467 is 4823.
    struct Case {
        std::uint32_t seed, tick;
        const char* expected;
    } const cases[] = {
        // The generator's well-known first numbers for seed 1: 41, 18467, 6334, 26500.
        {1, 0xABCD, "0029482318BE67840000ABCD"},
        {1, 0xFFFFFFFF, "0029482318BE6784FFFFFFFF"},
        {0, 0, "00261E2752F6098500000000"},
        {0x5F5E100, 0x12345678, nullptr},  // checked for form below
    };
    for (const Case& c : cases) {
        const std::string token = cache_token(c.seed, c.tick);
        ASSERT_EQ(token.size(), 24u) << token;
        EXPECT_EQ(token.find_first_not_of("0123456789ABCDEF"), std::string::npos) << token;
        if (c.expected) {
            EXPECT_EQ(token, c.expected) << "seed " << c.seed;
        }
    }
    EXPECT_EQ(cache_token(0x5F5E100, 0x12345678).substr(16), "12345678");
    EXPECT_NE(cache_token(1, 0).substr(0, 16), cache_token(2, 0).substr(0, 16));
}

TEST(CacheToken, TokenOfNowHasTheFormAndTheTickCountOfNow) {
    const std::uint32_t before = boot_tick_ms();
    const std::string token = cache_token_now();
    const std::uint32_t after = boot_tick_ms();
    ASSERT_EQ(token.size(), 24u);
    EXPECT_EQ(token.find_first_not_of("0123456789ABCDEF"), std::string::npos) << token;
    const auto tick = static_cast<std::uint32_t>(std::stoul(token.substr(16), nullptr, 16));
    // With before 0xFFFFFFFE, tick 1 and after 2, this compares 3 with 4.
    EXPECT_LE(tick - before, after - before);  // unsigned: also right across a wrap
}

TEST(CacheToken, TickCountCountsMillisecondsSinceBoot) {
    double uptime_seconds = 0;
    std::ifstream("/proc/uptime") >> uptime_seconds;
    const std::uint32_t first = boot_tick_ms();
    // The value stays 0 where the uptime cannot be read, and the comparison is then left out.
    if (uptime_seconds > 0 && uptime_seconds < 4e6) {  // before the 32-bit wrap (49 days)
        EXPECT_NEAR(static_cast<double>(first), uptime_seconds * 1000.0, 2000.0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const std::uint32_t second = boot_tick_ms();
    // The sleep may overrun on a busy machine, hence the wide upper bound.
    EXPECT_GE(second - first, 30u);
    EXPECT_LT(second - first, 5000u);
}

}  // namespace
}  // namespace kemo
