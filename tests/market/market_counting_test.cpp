// Counting through the recorder into the market file: types, lanes, once per notice.
#include <gtest/gtest.h>

#include "market_fixture.h"

namespace kemo {
namespace {

using test::kNow;
using test::notice;

// Feeds tables of notices through the recorder and compares what the market file then reports by
// city, lane and hour. Each case lists arrivals in order, with their origin and the points where a
// batch is written, so duplicates can meet both inside a batch and across batches. The store is
// read only after a flush. Then the market is reopened and the same arrivals are sent again, which
// must add nothing.
struct Arrival {
    InformationRecord record;
    NoticeOrigin origin = NoticeOrigin::live;
    bool write_after = false;  // the batch is written before the next arrival
};

// The flag tells whether the hour rests on history. In the case with both origins, a live notice
// repeated by history leaves it false, while one that came from history first and live afterwards
// leaves it true.
struct HourCheck {
    MarketHour hour;
    MarketCounts counts;
    bool from_history;
};

struct CountCase {
    const char* name;
    std::vector<Arrival> arrivals;
    const char* city;
    // The order is cargo, trucks, all notices. In the first case {2, 1, 5} means types 1 and 5,
    // then type 2, then all five, so the third number can exceed the sum of the others.
    MarketCounts totals;  // over every kept hour and the day ahead
    // The lists are compared in order, so a case also fixes which lane comes first. Each entry is
    // departure, destination, cargo, trucks.
    std::vector<LaneFigures> lanes;
    // Left empty, no single hour is checked and the case rests on totals and lanes.
    std::vector<HourCheck> hours = {};
    MarketHour now = kNow;
};

// Replaces the time text of a finished notice, for forms that can't be given as an hour: a bare
// time of day, or words such as "刚刚".
InformationRecord with_send_time(InformationRecord r, std::string send_time) {
    r.SendTime = std::move(send_time);
    return r;
}

// One hour less is 23:00 on 10 March. With this as the current hour, a live "23:50:00" belongs
// there and "00:10:00" to the hour itself.
const MarketHour kMidnight = civil_hour(2024, 3, 11, 0);
// The oldest hour that still counts: a notice here is kept and one an hour earlier is not. At the
// other end kNow + 24 counts and kNow + 25 does not.
const MarketHour kFirstKept = MarketCounter::first_kept_hour(kNow, 30);

// The re-publication case shows what makes a notice new. Of its nine arrivals the second and third
// repeat the first and drop out. The others differ in hour, user, destination, type or, without a
// publisher, in GlobalID, which leaves seven: six cargo and one truck.
const CountCase kCases[] = {
    {"types: 1 and 5 are cargo, 2 trucks, others only in the total",
     {{notice(1, 1, "杭州", "上海")},
      {notice(2, 2, "杭州", "上海")},
      {notice(3, 5, "杭州", "上海")},
      {notice(4, 0, "杭州", "上海")},
      {notice(5, 7, "杭州", "上海")}},
     "杭州",
     {2, 1, 5},
     {{"杭州", "上海", 2, 1}},
     {{kNow, {2, 1, 5}, false}}},
    {"several destinations: one notice for the city, one for each lane",
     {{notice(1, 1, "杭州", "上海,南京，苏州、上海")}, {notice(2, 2, "杭州.萧山", "南京.江宁")}},
     "杭州",
     {1, 1, 2},
     {{"杭州", "南京", 1, 1}, {"杭州", "上海", 1, 0}, {"杭州", "苏州", 1, 0}}},
    {"a notice counts for its departure city and each city it was published to, once; lanes "
     "into the city count for it too, its own city makes none",
     {{notice(1, 2, "太原", "郑州")}, {notice(2, 1, "郑州", "太原,郑州")}},
     "郑州",
     {1, 1, 2},
     {{"郑州", "太原", 1, 0}, {"太原", "郑州", 0, 1}}},
    {"re-publications in one hour count once, other hours, users and places again",
     {{notice(1, 1, "杭州", "上海", kNow, 1001, "钢材急走"), NoticeOrigin::live, true},
      {notice(2, 1, "杭州", "上海", kNow, 1001, "钢材急走")},
      {notice(3, 1, "杭州", "上海", kNow, 1001, "钢材急走")},
      {notice(4, 1, "杭州", "上海", kNow - 1, 1001, "钢材急走")},
      {notice(5, 1, "杭州", "上海", kNow, 1002, "钢材急走")},
      {notice(6, 1, "杭州", "南京", kNow, 1001, "钢材急走")},
      {notice(7, 2, "杭州", "上海", kNow, 1001, "钢材急走")},
      // Networked notices have no publisher: their GlobalIDs tell them apart.
      {notice(8, 1, "杭州", "上海", kNow, 0, "钢材急走")},
      {notice(9, 1, "杭州", "上海", kNow, 0, "钢材急走")}},
     "杭州",
     {6, 1, 7},
     {{"杭州", "上海", 5, 1}, {"杭州", "南京", 1, 0}},
     {{kNow, {5, 1, 6}, false}, {kNow - 1, {1, 0, 1}, false}}},
    {"a notice seen live and again in pages counts once, as live",
     {{notice(1, 1, "杭州", "上海"), NoticeOrigin::live, true},
      {notice(1, 1, "杭州", "上海"), NoticeOrigin::history},
      {notice(1, 1, "杭州", "上海"), NoticeOrigin::history, true},
      {notice(2, 2, "杭州", "上海", kNow - 3), NoticeOrigin::history},
      {notice(2, 2, "杭州", "上海", kNow - 3), NoticeOrigin::live}},
     "杭州",
     {1, 1, 2},
     {{"杭州", "上海", 1, 1}},
     {{kNow, {1, 0, 1}, false}, {kNow - 3, {0, 1, 1}, true}}},
    {"without a GlobalID or publisher the text tells notices apart",
     {{notice(0, 1, "杭州", "上海", kNow, 0, "同一条")},
      {notice(0, 1, "杭州", "上海", kNow, 0, "同一条"), NoticeOrigin::history, true},
      {notice(0, 1, "杭州", "上海", kNow, 0, "同一条")},
      {notice(0, 1, "杭州", "上海", kNow, 0, "另一条")}},
     "杭州",
     {2, 0, 2},
     {{"杭州", "上海", 2, 0}}},
    {"hours across midnight: a live time of day before midnight is yesterday's",
     {{with_send_time(notice(1, 1, "杭州", "上海"), "23:50:00")},
      {with_send_time(notice(2, 2, "杭州", "上海"), "00:10:00")},
      {with_send_time(notice(3, 1, "杭州", "上海"), "2024-03-10 23:59:59")},
      {with_send_time(notice(4, 1, "杭州", "上海"), "2024-03-11 00:00:00")}},
     "杭州",
     {3, 1, 4},
     {{"杭州", "上海", 3, 1}},
     {{kMidnight - 1, {2, 0, 2}, false}, {kMidnight, {1, 1, 2}, false}},
     kMidnight},
    {"kept days: older notices and those a day ahead are not counted",
     {{notice(1, 1, "杭州", "上海", kFirstKept - 1)},
      {notice(2, 1, "杭州", "上海", kFirstKept)},
      {notice(3, 2, "杭州", "上海", kNow + 24)},
      {notice(4, 2, "杭州", "上海", kNow + 25)},
      {with_send_time(notice(5, 1, "杭州", "上海"), "刚刚")}},
     "杭州",
     {2, 1, 3},
     {{"杭州", "上海", 2, 1}},
     {{kFirstKept, {1, 0, 1}, false}, {kNow, {1, 0, 1}, false}}},
    {"a notice without a departure city counts for its destinations only, with no lane",
     {{notice(1, 1, "", "上海")}, {notice(2, 1, " ", "上海")}},
     "上海",
     {2, 0, 2},
     {}},
};

TEST(MarketCounting, CountsEachNoticeOnceByCityLaneHourAndType) {
    for (const CountCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // A new market for each case, as the cases reuse the same GlobalIDs and would otherwise
        // take each other's notices for repeats.
        test::MarketFixture market;
        ASSERT_TRUE(market.outcome().opened);
        // The hour is set before anything is counted, because both the kept range and a bare time
        // of day are judged against it.
        market.set_hour(c.now);
        for (const Arrival& a : c.arrivals) {
            market.recorder().count(a.record, a.origin);
            if (a.write_after) market.recorder().flush();
        }
        // Writes what the last arrivals left pending; the checks below read the store.
        market.recorder().flush();
        MarketStore& store = market.store();
        const MarketCounts totals =
            store.totals(c.city, MarketCounter::first_kept_hour(c.now, 30), c.now + kHoursPerDay);
        EXPECT_EQ(totals, c.totals);
        // The range starts 40 days back, further than the 30 kept, so an older notice that had
        // slipped in would show up in a lane.
        EXPECT_EQ(store.busiest_lanes(c.city, c.now - 24 * 40, c.now + 24), c.lanes);
        for (const HourCheck& h : c.hours) {
            const std::vector<MarketPeriod> one = store.hours(c.city, h.hour, 1);
            // Stops here if no period came back, since the next checks index the first one.
            ASSERT_EQ(one.size(), 1u);
            EXPECT_EQ(one[0].counts, h.counts) << format_market_hour(h.hour);
            EXPECT_EQ(one[0].from_history, h.from_history) << format_market_hour(h.hour);
        }
        // The counter's own memory and the file agree: after a restart, none of the
        // same notices counts again.
        market.reopen();
        for (const Arrival& a : c.arrivals) market.recorder().count(a.record, a.origin);
        // The replay goes in as one batch, without the writes in between, and the flush must
        // report nothing new.
        EXPECT_EQ(market.recorder().flush(), 0);
        EXPECT_EQ(market.store().totals(c.city, MarketCounter::first_kept_hour(c.now, 30),
                                        c.now + kHoursPerDay),
                  c.totals);
    }
}

}  // namespace
}  // namespace kemo
