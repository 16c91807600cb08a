// The message handler: notice-bearing messages are counted, rows as history and live
// notices as live; anything else is not.
#include "market/market_feed.h"

#include <gtest/gtest.h>

#include <map>

#include "clientcomm/response.h"
#include "market_fixture.h"

namespace kemo {
namespace {

using test::kNow;

class NoticeMessage : public IResponse {
  public:
    NoticeMessage(std::int32_t sign, std::int32_t global_id, bool open = false)
        : sign_(sign), open_(open) {
        ints_ = {{"GlobalID", global_id}, {"TypeID", 1}, {"UserID", 0}};
        texts_ = {{"FromCity", "杭州"},
                  {"ToCity", "上海"},
                  {"Message", "钢材"},
                  {"SendTime", test::send_time_of(kNow)}};
    }
    std::int32_t get_result() const override { return 0; }
    std::int32_t get_sign() const override { return sign_; }
    double get_double(std::string_view) const override { return 0; }
    std::int64_t get_bigint(std::string_view) const override { return 0; }
    bool get_boolean(std::string_view) const override { return false; }
    std::int32_t get_int(std::string_view name) const override {
        const auto it = ints_.find(name);
        return it == ints_.end() ? 0 : it->second;
    }
    std::string get_string(std::string_view name) const override {
        const auto it = texts_.find(name);
        return it == texts_.end() ? std::string() : it->second;
    }
    std::size_t parameter_count() const override { return ints_.size() + texts_.size(); }
    bool is_open() const override { return open_; }
    bool has_result() const override { return true; }
    std::string session_id() const override { return {}; }

  private:
    std::int32_t sign_;
    bool open_;
    std::map<std::string, std::int32_t, std::less<>> ints_;
    std::map<std::string, std::string, std::less<>> texts_;
};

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
        feed.on_message(NoticeMessage(c.sign, 7, c.open));
        feed.on_message(NoticeMessage(c.sign, 7, c.open));
        market.recorder().flush();
        const MarketPeriod hour = market.store().hours("杭州", kNow, 1).at(0);
        EXPECT_EQ(hour.counts.cargo, c.counted);
        EXPECT_EQ(hour.from_history, c.from_history);
    }
}

}  // namespace
}  // namespace kemo
