/*
 * Tests BlockList on a real database, together with the row text that depends on it. The list
 * keeps blocked users in UserBlack_tbl and in a map that is filled from the table at first use and
 * answers lookups from then on. A change reaches the map only if its SQL statement succeeded, and
 * listeners are called after both are up to date. The tests therefore compare table and map after
 * each kind of change, and drop the table to make statements fail.
 */
#include "info/block_list.h"

#include <gtest/gtest.h>

#include "db/cppsqlite3_exception.h"
#include "db/local_database.h"
#include "db_test_support.h"
#include "fake_message_owner.h"
#include "info/information_record.h"
#include "info/row_text.h"

namespace kemo {
namespace {

class BlockListTest : public testing::Test {
  protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works on a connection
    // that did not open.
    void SetUp() override {
        ASSERT_TRUE(
            open_local_database(db_, folder_ / "KemoConfig.db", DeploymentSettings{}).opened);
    }
    // Reads the rows directly, past the list, in the order they were inserted. Differences between
    // table and map become visible this way.
    std::vector<std::string> table() {
        return test::rows_of(db_, "select userid, username from UserBlack_tbl order by id");
    }

    test::TempFolder folder_;
    CppSQLite3DB db_;
};

TEST_F(BlockListTest, BlockAndUnblockGoToTableAndMap) {
    BlockList list(db_);
    EXPECT_FALSE(list.is_blocked(30));
    list.block(30, "张三,运输公司");
    list.block(10, "O'Brien \"李\"");
    list.block(20, "");
    EXPECT_TRUE(list.is_blocked(30));
    // The table keeps the order of blocking, 30, 10, 20, while entries() returns the users sorted
    // by id.
    EXPECT_EQ(table(), (std::vector<std::string>{"30|张三,运输公司", "10|O'Brien \"李\"", "20|"}));
    EXPECT_EQ(list.entries(),
              (std::vector<BlockedUser>{{10, "O'Brien \"李\""}, {20, ""}, {30, "张三,运输公司"}}));

    list.unblock(20);
    list.unblock(99);  // not blocked: nothing happens
    EXPECT_FALSE(list.is_blocked(20));
    EXPECT_EQ(table(), (std::vector<std::string>{"30|张三,运输公司", "10|O'Brien \"李\""}));

    list.unblock_all();
    EXPECT_TRUE(list.entries().empty());
    EXPECT_TRUE(table().empty());
    EXPECT_FALSE(list.is_blocked(30));
}

TEST_F(BlockListTest, BlockingTwiceChangesNothing) {
    BlockList list(db_);
    list.block(7, "first");
    list.block(7, "second");
    // The name given first stays, in the table as well as in the map; the second call does not
    // rename the user.
    EXPECT_EQ(table(), (std::vector<std::string>{"7|first"}));
    EXPECT_EQ(list.entries(), (std::vector<BlockedUser>{{7, "first"}}));
}

TEST_F(BlockListTest, ReadsTheTableAtFirstUse) {
    db_.exec_dml("insert into UserBlack_tbl (userid,username) values (5,'五'),(3,NULL),(5,'dup')");
    BlockList list(db_);
    // Creating the list does not touch the table. The first lookup below loads it.
    EXPECT_FALSE(list.loaded());
    EXPECT_TRUE(list.is_blocked(3));
    EXPECT_TRUE(list.loaded());
    // Of the two rows for id 5 the first one gives the name, and the NULL name of id 3 becomes
    // empty text.
    EXPECT_EQ(list.entries(), (std::vector<BlockedUser>{{3, ""}, {5, "五"}}));
    // Rows added behind the list's back are not seen: the map is the list.
    db_.exec_dml("insert into UserBlack_tbl (userid,username) values (8,'x')");
    EXPECT_FALSE(list.is_blocked(8));
    list.unblock(5);  // removes both rows of id 5
    EXPECT_EQ(table(), (std::vector<std::string>{"3|<null>", "8|x"}));
}

TEST_F(BlockListTest, FailedStatementLeavesTheMapUnchanged) {
    BlockList list(db_);
    list.block(1, "a");
    // Without the table each of the following statements throws, and the map must still hold what
    // was true before.
    db_.exec_dml("drop table UserBlack_tbl");
    EXPECT_THROW(list.block(2, "b"), CppSQLite3Exception);
    EXPECT_THROW(list.unblock(1), CppSQLite3Exception);
    EXPECT_THROW(list.unblock_all(), CppSQLite3Exception);
    EXPECT_EQ(list.entries(), (std::vector<BlockedUser>{{1, "a"}}));

    // A new list has to read the missing table first. The lookup swallows the error and answers
    // false, but the list does not count as loaded, so entries() tries again and reports the
    // failure.
    BlockList unreadable(db_);
    EXPECT_FALSE(unreadable.is_blocked(1));  // a paint must not throw
    EXPECT_FALSE(unreadable.loaded());
    EXPECT_THROW(unreadable.entries(), CppSQLite3Exception);
}

TEST_F(BlockListTest, BlockedRowsShowTheBlockedTextUntilUnblocked) {
    BlockList list(db_);
    test::FakeMessageOwner owner;
    InformationRecord r;
    r.UserID = 42;
    r.Message = "有车";
    const std::string blocked = "<f 微软雅黑 26 >";
    const std::string normal = compose_row_text(r, owner, "", false);
    // The last argument is either a plain flag or a list. With a list, the record's UserID is
    // looked up at each call, so the text follows a block or unblock without any change to the
    // record.
    EXPECT_EQ(compose_row_text(r, owner, "", list), normal);
    list.block(42, "x");
    EXPECT_EQ(compose_row_text(r, owner, "", list), compose_row_text(r, owner, "", true));
    list.unblock(42);
    EXPECT_EQ(compose_row_text(r, owner, "", list), normal);
}

TEST_F(BlockListTest, ListenersHearOfEveryChange) {
    BlockList list(db_);
    std::vector<std::string> heard;
    const BlockList::Token a = list.subscribe([&] {
        // Called after the change reached table and map.
        heard.push_back("a:" + std::to_string(list.entries().size()) + "/" +
                        std::to_string(table().size()));
    });
    const BlockList::Token b = list.subscribe([&] { heard.push_back("b"); });
    // No subscription gets token 0, so a variable holding 0 can mean that there is none.
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(list.listener_count(), 2u);

    list.block(1, "x");
    // Listeners are called in the order they subscribed. The pair 1/1 shows that map and table
    // both held the new user at the time of the call.
    EXPECT_EQ(heard, (std::vector<std::string>{"a:1/1", "b"}));
    list.block(2, "y");
    list.unblock(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"a:1/1", "b", "a:2/2", "b", "a:1/1", "b"}));

    // Nothing changes, nobody hears.
    heard.clear();
    list.block(2, "other name");
    list.unblock(1);
    list.unblock(99);
    EXPECT_TRUE(heard.empty());

    list.unsubscribe(a);
    list.unsubscribe(a);     // twice: nothing
    list.unsubscribe(1234);  // unknown: nothing
    // User 2 is still blocked here, so this is a real change and is reported; the same call on an
    // empty list below is not.
    list.unblock_all();
    EXPECT_EQ(heard, (std::vector<std::string>{"b"}));
    heard.clear();
    list.unblock_all();  // already empty
    EXPECT_TRUE(heard.empty());
    list.unsubscribe(b);
    EXPECT_EQ(list.listener_count(), 0u);
    list.block(3, "z");
    EXPECT_TRUE(heard.empty());
}

TEST_F(BlockListTest, FailedStatementIsNotAChange) {
    BlockList list(db_);
    list.block(1, "a");
    int calls = 0;
    // Subscribing after the first block keeps that successful change out of the count.
    list.subscribe([&] { ++calls; });
    db_.exec_dml("drop table UserBlack_tbl");
    EXPECT_THROW(list.block(2, "b"), CppSQLite3Exception);
    EXPECT_THROW(list.unblock(1), CppSQLite3Exception);
    EXPECT_THROW(list.unblock_all(), CppSQLite3Exception);
    EXPECT_EQ(calls, 0);
}

TEST_F(BlockListTest, ListenersMayChangeTheListenersWhileCalled) {
    BlockList list(db_);
    std::vector<std::string> heard;
    // The lambda captures these by reference, because self and victim get their values only after
    // the lambda has been created. They are set by the time the first change calls it.
    BlockList::Token self = 0, victim = 0, added = 0;
    // The first unsubscribes itself and the third, and subscribes a fourth.
    self = list.subscribe([&] {
        heard.push_back("self");
        list.unsubscribe(self);
        list.unsubscribe(victim);
        added = list.subscribe([&] { heard.push_back("added"); });
    });
    list.subscribe([&] { heard.push_back("second"); });
    victim = list.subscribe([&] { heard.push_back("victim"); });
    list.block(1, "x");
    // The third listener is removed before its turn and is not called. The one added during the
    // round has to wait for the next change.
    EXPECT_EQ(heard, (std::vector<std::string>{"self", "second"}));
    heard.clear();
    list.block(2, "y");
    EXPECT_EQ(heard, (std::vector<std::string>{"second", "added"}));
    EXPECT_NE(added, 0u);

    // A listener that changes the list again is told of its own change too.
    heard.clear();
    // This second list reads the same table, which already holds users 1 and 2.
    BlockList list2(db_);
    list2.subscribe([&] {
        heard.push_back(std::to_string(list2.entries().size()));
        // The nested unblock calls this listener again before the outer call ends. By then user 10
        // is gone, so the condition is false and the recursion stops.
        if (list2.is_blocked(10)) list2.unblock(10);
    });
    list2.block(10, "x");
    // Users 1, 2 and 10 give 3 in the outer call, and the nested call sees 2.
    EXPECT_EQ(heard, (std::vector<std::string>{"3", "2"}));
    EXPECT_FALSE(list2.is_blocked(10));
}

TEST_F(BlockListTest, SharedListIsOneInstance) {
    // Two calls with the same connection must give the same object, because separate lists would
    // each have their own map and listeners and miss each other's changes.
    BlockList& a = BlockList::shared(db_);
    BlockList& b = BlockList::shared(db_);
    EXPECT_EQ(&a, &b);
}

}  // namespace
}  // namespace kemo
