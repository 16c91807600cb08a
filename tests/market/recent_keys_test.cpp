#include "market/recent_keys.h"

#include <gtest/gtest.h>

namespace kemo {
namespace {

TEST(RecentKeys, RemembersUpToItsLimitThenStartsOver) {
    RecentKeys keys(100);
    // Sequential numbers (GlobalIDs), hashes and the key 0 alike.
    const std::uint64_t samples[] = {0, 1, 2, 3, 100000001, 0x9E3779B97F4A7C15ull, ~0ull};
    for (std::uint64_t k : samples) {
        EXPECT_FALSE(keys.contains(k)) << k;
        keys.insert(k);
        EXPECT_TRUE(keys.contains(k)) << k;
    }
    for (std::uint64_t k = 1000; keys.size() < 100; ++k) keys.insert(k);
    for (std::uint64_t k : samples) EXPECT_TRUE(keys.contains(k)) << k;
    EXPECT_TRUE(keys.contains(1000));
    // Full: the next key makes it forget the others.
    keys.insert(424242);
    EXPECT_EQ(keys.size(), 1u);
    EXPECT_TRUE(keys.contains(424242));
    for (std::uint64_t k : samples) EXPECT_FALSE(keys.contains(k)) << k;
    EXPECT_FALSE(keys.contains(1000));
}

}  // namespace
}  // namespace kemo
