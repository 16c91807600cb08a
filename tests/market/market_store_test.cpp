// The market file: the figures the window and kemo-cli read, pruning, the size bound,
// and files that are not (or no longer) market files.
#include "market/market_store.h"

#include <gtest/gtest.h>

#include <functional>

#include "db/database_file.h"
#include "market/market_schema.h"
#include "market_fixture.h"

namespace kemo {
namespace {

namespace fs = std::filesystem;
using test::kNow;
using test::notice;

const MarketDay kToday = day_of_hour(kNow);

// count() only queues; the flush at the end writes, so a caller can read the figures straight
// after this returns.
void count_all(MarketRecorder& recorder, const std::vector<InformationRecord>& notices,
               NoticeOrigin origin = NoticeOrigin::live) {
    for (const InformationRecord& r : notices) recorder.count(r, origin);
    recorder.flush();
}

TEST(MarketStoreFigures, HoursDaysAndLanesOfACity) {
    test::MarketFixture market;
    MarketRecorder& rec = market.recorder();
    // Types 1 and 5 are cargo, 2 is trucks, and 0 is neither but still adds to the total. The hour
    // kNow thus gets 4 cargo (1, 2, 3, 8), 2 trucks (4, 5) and 7 in all.
    count_all(rec, {notice(1, 1, "杭州", "上海"), notice(2, 1, "杭州", "上海"),
                    notice(3, 5, "杭州", "南京"), notice(4, 2, "杭州", "上海"),
                    notice(5, 2, "杭州", "上海"), notice(6, 0, "杭州", "上海"),
                    notice(7, 1, "杭州", "上海", kNow - 24), notice(8, 1, "上海", "杭州"),
                    notice(9, 2, "杭州", "成都", kNow - 48)});
    // Alone in its hour, this notice lets the test see the history mark, which the live notices
    // would otherwise clear.
    count_all(rec, {notice(10, 1, "杭州", "上海", kNow - 1)}, NoticeOrigin::history);

    MarketStore& store = market.store();
    const std::vector<MarketPeriod> hours = store.hours("杭州", kNow, 24);
    ASSERT_EQ(hours.size(), 24u);
    // The list runs from oldest to newest and ends with the hour asked for, so index 22 is the
    // hour before kNow.
    EXPECT_EQ(hours.front().period, kNow - 23);
    const MarketPeriod& now = hours.back();
    EXPECT_EQ(now.period, kNow);
    // 上海 → 杭州 counts for 杭州 too: it was published to 杭州.
    EXPECT_EQ(now.counts, (MarketCounts{4, 2, 7}));
    // "Before" is the same hour one day earlier, where only notice 7 lies.
    EXPECT_EQ(now.before, (MarketCounts{1, 0, 1}));
    EXPECT_EQ(now.counts.ratio(), 2.0);
    EXPECT_EQ(now.cargo_change(), 3);
    EXPECT_EQ(now.trucks_change(), 2);
    EXPECT_EQ(now.ratio_change(), std::nullopt);  // no trucks the day before
    EXPECT_FALSE(now.from_history);
    const MarketPeriod& history = hours[22];
    EXPECT_EQ(history.period, kNow - 1);
    EXPECT_EQ(history.counts, (MarketCounts{1, 0, 1}));
    EXPECT_EQ(history.counts.ratio(), std::nullopt);
    EXPECT_TRUE(history.from_history);
    // Hours without notices are listed with zero counts, not left out, so an index always matches
    // its hour.
    const MarketPeriod& empty = hours[0];
    EXPECT_EQ(empty.counts, MarketCounts{});
    EXPECT_FALSE(empty.from_history);

    const std::vector<MarketPeriod> days = store.days("杭州", kToday, 30);
    ASSERT_EQ(days.size(), 30u);
    EXPECT_EQ(days.back().period, kToday);
    // The whole day adds notice 10 to the current hour: 4 + 1 cargo, 2 trucks, 7 + 1 in all.
    EXPECT_EQ(days.back().counts, (MarketCounts{5, 2, 8}));
    EXPECT_EQ(days.back().before, (MarketCounts{1, 0, 1}));
    EXPECT_EQ(days[28].counts, (MarketCounts{1, 0, 1}));
    EXPECT_EQ(days[28].before, (MarketCounts{0, 1, 1}));
    // Yesterday had cargo but no trucks and so no ratio; a change needs a ratio on both days.
    EXPECT_EQ(days[28].ratio_change(), std::nullopt);
    EXPECT_EQ(days.front().period, kToday - 29);

    const MarketView view = store.view("杭州.萧山", kNow);
    EXPECT_EQ(view.city, "杭州");
    EXPECT_EQ(view.hours.size(), 24u);
    EXPECT_EQ(view.days.size(), 30u);
    // Covers kNow - 23 to kNow. Notice 7 lies exactly 24 hours back and stays out; with it the
    // cargo would be 6.
    EXPECT_EQ(view.last_24_hours, (MarketCounts{5, 2, 8}));
    // Ties: more cargo first, then by name (上海 before 杭州 in UTF-8).
    const std::vector<LaneFigures> lanes = {
        {"杭州", "上海", 3, 2}, {"上海", "杭州", 1, 0}, {"杭州", "南京", 1, 0}};
    // 杭州 to 上海 has 1, 2 and 10 as cargo and 4 and 5 as trucks; notice 6, being neither, shows in
    // no lane figure. 上海 to 杭州 is listed because the city is its destination.
    EXPECT_EQ(view.lanes, lanes);
    EXPECT_EQ(view.lanes[0].ratio(), 1.5);
    EXPECT_EQ(view.lanes[1].ratio(), std::nullopt);
}

TEST(MarketStoreFigures, TheTenBusiestLanesMostNoticesFirst) {
    test::MarketFixture market;
    std::vector<InformationRecord> notices;
    const char* destinations[] = {"上海", "南京", "苏州", "无锡", "常州", "宁波",
                                  "温州", "嘉兴", "湖州", "绍兴", "金华", "衢州"};
    int id = 0;
    // Lane i has i + 1 notices, half of them cargo; one more cargo notice gives 金华 as
    // many as 衢州, with more cargo.
    for (int i = 0; i < 12; ++i) {
        // Even k is cargo, so a lane with an odd number of notices has one more cargo than trucks:
        // 金华 gets 6 and 5, 衢州 6 and 6.
        for (int k = 0; k <= i; ++k)
            notices.push_back(notice(++id, k % 2 ? 2 : 1, "杭州", destinations[i]));
    }
    notices.push_back(notice(++id, 1, "杭州", destinations[10]));
    count_all(market.recorder(), notices);
    const std::vector<LaneFigures> lanes = market.store().busiest_lanes("杭州", kNow - 23, kNow);
    ASSERT_EQ(lanes.size(), 10u);
    // The extra notice lifts 金华 to 7 and 5. Both lanes now have 12 notices and the larger cargo
    // figure decides.
    EXPECT_EQ(lanes[0], (LaneFigures{"杭州", "金华", 7, 5}));
    EXPECT_EQ(lanes[1], (LaneFigures{"杭州", "衢州", 6, 6}));
    EXPECT_EQ(lanes[2], (LaneFigures{"杭州", "绍兴", 5, 5}));
    // 苏州, with 3 notices, is the last of the ten; 南京 with 2 and 上海 with 1 fall out.
    EXPECT_EQ(lanes[9], (LaneFigures{"杭州", "苏州", 2, 1}));
    EXPECT_EQ(market.store().busiest_lanes("杭州", kNow - 23, kNow, 3).size(), 3u);
    EXPECT_TRUE(market.store().busiest_lanes("杭州", kNow - 48, kNow - 24).empty());
}

// Looks into the file through a connection of its own, past the store's figures. The table name is
// joined into the text because SQL cannot bind a name as a parameter; only the hour is bound.
std::int64_t rows_before(const fs::path& file, const std::string& table, MarketHour hour) {
    CppSQLite3DB db;
    test::open_keyed(db, file);
    return db.exec_scalar("select count(*) from " + table + " where hour < ?", {hour});
}

TEST(MarketStorePruning, KeepsTheCurrentDayAndThe30DaysBefore) {
    test::MarketFixture market;
    // For kNow this is 2024-02-09 00:00: the bound falls on the start of a day, not 30 times 24
    // hours before kNow.
    const MarketHour first_kept = MarketCounter::first_kept_hour(kNow, 30);
    EXPECT_EQ(first_kept, first_hour_of_day(kToday - 30));
    // Counted two days ago, when both were recent.
    market.set_hour(kNow - 48);
    // One notice on each side of the bound. With the clock two days back the bound is two days
    // earlier as well, so both are accepted.
    count_all(market.recorder(), {notice(1, 1, "杭州", "上海", first_kept - 1, 1001),
                                  notice(2, 2, "杭州", "上海", first_kept, 1002)});
    EXPECT_EQ(market.store().totals("杭州", first_kept - 24, kNow), (MarketCounts{1, 1, 2}));

    // The flush inside set_hour() is enough to prune, although no new notice waits.
    market.set_hour(kNow);
    EXPECT_EQ(market.store().totals("杭州", first_kept - 24, kNow), (MarketCounts{0, 1, 1}));
    EXPECT_EQ(market.store().busiest_lanes("杭州", first_kept - 24, kNow),
              (std::vector<LaneFigures>{{"杭州", "上海", 0, 1}}));
    // The kept notice's rows: its two cities (杭州 and 上海), its lane, its keys.
    const std::pair<const char*, int> tables[] = {
        {"CityCount_tbl", 2}, {"LaneCount_tbl", 1}, {"SeenNotice_tbl", 1}, {"SeenText_tbl", 1}};
    for (const auto& [table, kept] : tables) {
        // The two counts differ by just the hour first_kept: nothing may remain before it, and
        // that hour's own rows must all still be there.
        EXPECT_EQ(rows_before(market.file(), table, first_kept), 0) << table;
        EXPECT_EQ(rows_before(market.file(), table, first_kept + 1), kept) << table;
    }
    // What has gone is not counted again.
    count_all(market.recorder(), {notice(1, 1, "杭州", "上海", first_kept - 1, 1001)});
    EXPECT_EQ(market.store().totals("杭州", first_kept - 24, kNow), (MarketCounts{0, 1, 1}));
}

TEST(MarketStorePruning, TheSizeBoundDropsTheOldestDaysNeverTheCurrentHour) {
    struct Case {
        const char* name;
        std::uint64_t max_bytes;
        int days;
        int per_day;
    } const cases[] = {
        {"several days kept", 96 << 10, 10, 300},
        {"the current hour alone is over the bound", 8 << 10, 3, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarketStoreOptions options;
        options.max_bytes = c.max_bytes;
        test::MarketFixture market(options);
        int id = 0;
        // Goes from the oldest day to today and moves the clock along, so each flush prunes as it
        // would in a client running for days.
        for (int d = c.days - 1; d >= 0; --d) {
            const MarketHour hour = kNow - 24 * d;
            market.set_hour(hour);
            std::vector<InformationRecord> notices;
            for (int k = 0; k < c.per_day; ++k) {
                ++id;
                // Fresh ids and user ids keep a notice from being taken for a repeat, so each day
                // really adds per_day of them.
                notices.push_back(notice(id, 1, "杭州", "上海", hour, 100000 + id));
            }
            count_all(market.recorder(), notices);
        }
        MarketStore& store = market.store();
        // Not an error by itself: in the second case the 300 notices of the current hour may need
        // more than 8 KiB, and they are kept all the same.
        const bool over_in_current_hour = store.used_bytes() > c.max_bytes;
        if (c.max_bytes >= (64u << 10)) {
            EXPECT_FALSE(over_in_current_hour) << store.used_bytes();
            // The space went back to the file system.
            EXPECT_LE(fs::file_size(market.file()), c.max_bytes + (4u << 10));
        }
        // The current hour must be complete and the oldest day gone, in both cases.
        EXPECT_EQ(store.hours("杭州", kNow, 1)[0].counts.cargo, c.per_day);
        EXPECT_EQ(store.hours("杭州", kNow - 24 * (c.days - 1), 1)[0].counts.cargo, 0);
        const MarketHour floor = store.first_accepted_hour(kNow);
        // Dropping days for their size moves the floor past the 30-day bound, but not beyond the
        // current hour, which must go on counting.
        EXPECT_GT(floor, MarketCounter::first_kept_hour(kNow, 30));
        EXPECT_LE(floor, kNow);
        // Hours before the floor are no longer accepted.
        count_all(market.recorder(), {notice(++id, 1, "杭州", "上海", floor - 1, 1)});
        EXPECT_EQ(store.hours("杭州", floor - 1, 1)[0].counts, MarketCounts{});
    }
}

// Files the market cannot use: each is kept aside unchanged and a new market file
// takes its place.
TEST(MarketStoreFile, UnusableFilesAreKeptAsideAndReplaced) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    } const cases[] = {
        {"garbage",
         [](const fs::path& f) {
             test::write_bytes(f, "not a database" + std::string(3000, '#'));
         }},
        {"another passphrase",
         [](const fs::path& f) {
             // Goes out of scope when the lambda ends, which closes the file before the test reads
             // its bytes. What remains is a sound market file under a key the test does not use.
             MarketStore other;
             ASSERT_TRUE(other.open(f, "another key").opened);
         }},
        {"not encrypted",
         [](const fs::path& f) {
             // Has a table name the market uses, but was written without a key.
             CppSQLite3DB db;
             db.open(f.string());
             db.exec_dml("create table CityCount_tbl (x)");
         }},
        {"a foreign database with the passphrase",
         [](const fs::path& f) {
             // The passphrase fits here, so only the tables can tell that this is not a market
             // file.
             CppSQLite3DB db;
             test::open_keyed(db, f);
             db.exec_dml("create table Account_tbl (Account text)");
         }},
        {"a market file of another version",
         [](const fs::path& f) {
             // Key and tables are both right; the version row alone makes the file unusable.
             CppSQLite3DB db;
             test::open_keyed(db, f);
             prepare_market_schema(db);
             db.exec_dml("update MarketMeta_tbl set value = 2 where name = 'version'");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        const fs::path file = folder / std::string(MarketStore::kFileName);
        c.make(file);
        // A failed ASSERT inside the lambda only leaves the lambda, so the test has to stop here
        // itself.
        if (::testing::Test::HasFatalFailure()) return;
        // Read before open() moves the file aside, to be compared with the kept copy byte for
        // byte.
        const std::string original = test::read_bytes(file);
        ASSERT_FALSE(original.empty());

        MarketStore store;
        const EncryptedOpenOutcome outcome = store.open(file, test::kPassphrase);
        ASSERT_TRUE(outcome.opened);
        ASSERT_EQ(outcome.kept_aside.size(), 1u);
        EXPECT_EQ(outcome.kept_aside[0], kept_database_copies(file).at(0));
        EXPECT_TRUE(outcome.kept_aside[0].filename().string().starts_with("KemoMarket.db.2"));
        EXPECT_EQ(test::read_bytes(outcome.kept_aside[0]), original);
        EXPECT_EQ(test::mode_of(file), 0600u);

        // The new file counts.
        MarketRecorder recorder(store, test::MarketFixture::manual_writes(), [] { return kNow; });
        recorder.count(notice(1, 1, "杭州", "上海"), NoticeOrigin::live);
        // flush() returns the number of notices written.
        EXPECT_EQ(recorder.flush(), 1);
        EXPECT_EQ(store.totals("杭州", kNow, kNow), (MarketCounts{1, 0, 1}));
    }
}

TEST(MarketStoreFile, SitsBesideTheMainDatabaseAndIsEncrypted) {
    // Works on the path alone; neither the folder nor the main database has to exist.
    EXPECT_EQ(MarketStore::path_beside("/data/KemoClient/KemoConfig.db"),
              fs::path("/data/KemoClient/KemoMarket.db"));
    test::MarketFixture market;
    count_all(market.recorder(), {notice(1, 1, "杭州", "上海")});
    market.reopen();
    // The same passphrase must open the file again in place; a kept copy here would mean that a
    // restart loses the figures.
    EXPECT_TRUE(market.outcome().kept_aside.empty());
    EXPECT_EQ(market.store().totals("杭州", kNow, kNow), (MarketCounts{1, 0, 1}));
    const std::string bytes = test::read_bytes(market.file());
    // An unencrypted SQLite file begins with this text and would hold the city name as readable
    // UTF-8.
    EXPECT_FALSE(bytes.starts_with("SQLite format 3"));
    EXPECT_EQ(bytes.find("杭州"), std::string::npos);
}

TEST(MarketStoreFile, InMemoryStoreCountsTheSame) {
    MarketStore store;
    store.open_in_memory();
    MarketRecorder recorder(store, test::MarketFixture::manual_writes(), [] { return kNow; });
    // merge_history() writes by itself, so no flush follows. It returns 2 because the second
    // notice with id 1 is a repeat.
    EXPECT_EQ(recorder.merge_history(std::vector<InformationRecord>{notice(1, 1, "杭州", "上海"),
                                                                    notice(1, 1, "杭州", "上海"),
                                                                    notice(2, 2, "杭州", "上海")}),
              2);
    const std::vector<MarketPeriod> hour = store.hours("杭州", kNow, 1);
    EXPECT_EQ(hour[0].counts, (MarketCounts{1, 1, 2}));
    EXPECT_TRUE(hour[0].from_history);
}

}  // namespace
}  // namespace kemo
