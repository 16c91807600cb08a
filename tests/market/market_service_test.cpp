// Counting for a running client against the reference server: rows and live notices the
// client receives end up in the market file beside the main database.
#include "market/market_service.h"

#include <gtest/gtest.h>

#include <thread>

#include "market/market_time.h"
#include "server_fixture.h"

namespace kemo {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using kemo::testing::TempDir;
using kemo::testing::TestClient;
using kemo::testing::TestServer;

constexpr std::string_view kPassphrase = "518204736";

// Leaves an hour on either side, so the figures still match when the wall clock passes a full hour
// between publishing and reading.
MarketCounts around_now(MarketStore& store, std::string_view city) {
    const MarketHour now = local_market_hour_now();
    return store.totals(city, now - 1, now + 1);
}

TEST(MarketService, CountsTheRowsAndLiveNoticesAClientReceives) {
    TestServer server;
    TempDir dir;
    for (const char* text : {"杭州到上海 钢材", "杭州到南京 木材"}) {
        ASSERT_TRUE(server.info().publish_as("", 1, "杭州", "杭州", text, "13700000000"));
    }
    TestClient client(server.sotp_port(), "demo");
    const fs::path main = fs::path(dir.path()) / "KemoConfig.db";
    // Must exist before the first CityChange, or the rows that call brings would arrive uncounted.
    MarketService market(*client, main, kPassphrase);
    ASSERT_TRUE(market.counting());
    EXPECT_TRUE(fs::exists(fs::path(dir.path()) / "KemoMarket.db"));

    ASSERT_TRUE(client->CityChange("杭州", 0));
    client.wait_sign(2, 2);
    // Published only after the wait for the city's page, so that it reaches the client as a live
    // notice and not as one of the page's rows.
    ASSERT_TRUE(server.info().publish_as("", 2, "杭州", "杭州", "9.6米高栏车求货", "13700000000"));
    client.wait_sign(10);
    // The same notices once more, as a page read again.
    ASSERT_TRUE(client->CityChange("上海", 0));
    // Going to 上海 and back has the page of 杭州 read again; the expected 2 cargo, 1 truck and 3 in
    // all must not grow from it.
    ASSERT_TRUE(client->CityChange("杭州", 0));
    client.wait_sign(2, 5);

    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Notices come in while the test runs, so it flushes and looks again for up to 10 s. The check
    // after the loop reports the figures if they never match.
    while (around_now(market.store(), "杭州") != MarketCounts{2, 1, 3} &&
           std::chrono::steady_clock::now() < deadline) {
        market.recorder()->flush();
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(around_now(market.store(), "杭州"), (MarketCounts{2, 1, 3}));
    const MarketHour now = local_market_hour_now();
    bool live = false;
    // Reads the three hours from now - 1 to now + 1. The live truck notice must clear the history
    // mark of its hour.
    for (const MarketPeriod& h : market.store().hours("杭州", now + 1, 3)) {
        live = live || (h.counts.all > 0 && !h.from_history);
    }
    EXPECT_TRUE(live);
}

TEST(MarketService, WithoutAUsableFolderTheClientWorksOnUncounted) {
    TestServer server;
    TestClient client(server.sotp_port(), "demo");
    {
        // /dev/null is not a folder, so no market file can be created below it. The service must
        // then hand out no recorder instead of throwing.
        MarketService market(*client, "/dev/null/KemoClient/KemoConfig.db", kPassphrase);
        EXPECT_FALSE(market.counting());
        EXPECT_EQ(market.recorder(), nullptr);
    }
    ASSERT_TRUE(client->CityChange("杭州", 0));
    EXPECT_EQ(client.wait_sign(3).sign, 3);
}

}  // namespace
}  // namespace kemo
