// The message handler: notice-bearing messages are counted, rows as history and live
// notices as live; anything else is not.
#include "market/market_feed.h"

#include <gtest/gtest.h>

#include <map>

#include "../clientcomm/map_response.h"
#include "market_fixture.h"

namespace kemo {
namespace {

using test::kNow;

// A notice of 杭州 with `global_id` in a message of `sign`.
test::MapResponse notice_message(std::int32_t sign, std::int32_t global_id, bool open = false) {
    test::MapResponse m;
    m.sign = sign;
    m.open = open;
    m.ints = {{"GlobalID", global_id}, {"TypeID", 1}, {"UserID", 0}};
    m.texts = {{"FromCity", "杭州"},
               {"ToCity", "上海"},
               {"Message", "钢材"},
               {"SendTime", test::send_time_of(kNow)}};
    return m;
}

TEST(MarketFeed, CountsRowsAsHistoryAndLiveNoticesAsLive) {
    struct Case {
        std::int32_t sign;
        bool open;
        int counted;
        bool from_history;
    } const cases[] = {
        {2, false, 1, true},    // a row of the followed city's list
        {11, false, 1, true},   // a row of a search's pages
        {10, false, 1, false},  // a live notice of the followed city
        {12, false, 1, false},  // a live match of a search
        {1, false, 0, false},  {3, false, 0, false}, {6, false, 0, false},
        {16, false, 0, false}, {10, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sign);
        test::MarketFixture market;
        MarketFeed feed(market.recorder());
        feed.on_message(notice_message(c.sign, 7, c.open));
        feed.on_message(notice_message(c.sign, 7, c.open));
        market.recorder().flush();
        const MarketPeriod hour = market.store().hours("杭州", kNow, 1).at(0);
        EXPECT_EQ(hour.counts.cargo, c.counted);
        EXPECT_EQ(hour.from_history, c.from_history);
    }
}

}  // namespace
}  // namespace kemo
