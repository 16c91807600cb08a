/*
 * Checks that a publish time packs into one integer with a byte for each field, and that the send
 * history keeps one row for a message text. The store tests record notices that differ in type,
 * text and minute, then read them back newest first. StoreTest gives each test its own database,
 * so rows from one never reach another.
 */
#include "db/send_history_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store_test_support.h"

namespace kemo {
namespace {

TEST(PublishTimeTest, PacksMonthDayHourMinuteIntoOneNumber) {
    const struct {
        PublishTime time;
        int packed;
    } cases[] = {
        {{1, 1, 0, 0}, (1 << 24) | (1 << 16)},
        {{9, 5, 9, 5}, (9 << 24) | (5 << 16) | (9 << 8) | 5},
        {{12, 31, 23, 59}, (12 << 24) | (31 << 16) | (23 << 8) | 59},
        {{0, 0, 0, 0}, 0},
    };
    // Month sits in the top byte and minute in the lowest: {9, 5, 9, 5} packs to 0x09050905.
    for (const auto& c : cases) {
        EXPECT_EQ(c.time.pack(), c.packed) << c.packed;
        EXPECT_EQ(PublishTime::unpack(c.packed), c.time) << c.packed;
    }
    // Bytes never spill into each other.
    EXPECT_EQ(PublishTime::unpack(static_cast<int>(0xFFFFFFFFu)),
              (PublishTime{255, 255, 255, 255}));
}

class SendHistoryStoreTest : public test::StoreTest {
  protected:
    SendHistoryStore store_{db_};
};

SentNotice notice(int type, std::string msg, int minute) {
    return {0,
            type,
            PublishTime{3, 8, 9, minute}.pack(),
            "上海",
            "杭州.西湖",
            std::move(msg),
            "0571-1234 8888"};
}

TEST_F(SendHistoryStoreTest, ARepeatedMessageKeepsOneRowTheNewest) {
    store_.record(notice(1, "杭州->上海,有零担5吨", 1));
    store_.record(notice(2, "有6.8米车", 2));
    store_.record(notice(2, "杭州->上海,有零担5吨", 3));  // same text, new type and time
    const std::vector<SentNotice> rows = store_.newest_first();
    ASSERT_EQ(rows.size(), 2u);
    SentNotice expected = notice(2, "杭州->上海,有零担5吨", 3);
    // The database picks the id, so it is taken from the row before the whole notice is compared.
    expected.id = rows[0].id;
    EXPECT_EQ(rows[0], expected);
    EXPECT_EQ(rows[1].msg, "有6.8米车");
    // An update in place would keep the older, lower id and fail here.
    EXPECT_GT(rows[0].id, rows[1].id);
    EXPECT_EQ(PublishTime::unpack(rows[0].tm).minute, 3);
    // Re-publishing is not recorded here: the interval column stays 0.
    EXPECT_EQ(test::rows_of(db_, "select distinct interval from SendHistory_tbl"),
              std::vector<std::string>{"0"});
}

TEST_F(SendHistoryStoreTest, DeletingOneRowOrClearingAll) {
    store_.record(notice(1, "一", 1));
    store_.record(notice(1, "二", 2));
    store_.record(notice(1, "三", 3));
    // Newest first the list reads 三, 二, 一, so index 1 is 二.
    store_.remove(store_.newest_first()[1].id);
    std::vector<std::string> left;
    for (const SentNotice& n : store_.newest_first()) left.push_back(n.msg);
    EXPECT_EQ(left, (std::vector<std::string>{"三", "一"}));
    store_.clear();
    EXPECT_TRUE(store_.newest_first().empty());
    store_.record(notice(1, "四", 4));
    EXPECT_EQ(store_.newest_first().size(), 1u);
}

}  // namespace
}  // namespace kemo
