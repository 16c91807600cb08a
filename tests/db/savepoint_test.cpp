/*
 * Checks that a Savepoint keeps its changes after commit and undoes them when it is left without
 * one, also when it runs inside a transaction that the caller began. SearchHistoryStore serves as
 * the real user of nested work.
 */
#include "db/savepoint.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "db/search_history_store.h"
#include "store_test_support.h"

namespace kemo {
namespace {

// keys() sorts by id, so the results come in insertion order.
class SavepointTest : public test::StoreTest {
  protected:
    void insert(const char* key) {
        db_.exec_dml("insert into keyword_tbl (key) values (?)", {key});
    }
    std::vector<std::string> keys() {
        return test::rows_of(db_, "select key from keyword_tbl order by id");
    }
};

TEST_F(SavepointTest, CommitKeepsAndLeavingWithoutCommitUndoes) {
    {
        Savepoint group(db_);
        insert("kept");
        group.commit();
    }
    try {
        Savepoint group(db_);
        insert("undone");
        // The exception leaves the block before any commit, so the destructor of group has to undo
        // the insert.
        throw std::runtime_error("stop");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(keys(), std::vector<std::string>{"kept"});
}

TEST_F(SavepointTest, AStoreInsideACallersTransactionFollowsThatTransaction) {
    SearchHistoryStore history(db_);
    // The caller rolls back: the store's work goes too.
    db_.exec_dml("begin");
    history.record({0, "南京", "", ""});
    // This works only if record left the caller's transaction open.
    db_.exec_dml("rollback");
    EXPECT_EQ(count("History_tbl"), 0);

    // A store call that fails inside the caller's transaction undoes only itself.
    history.record({0, "上海", "", ""});
    refuse_writes("History_tbl", "new.city = '上海'");
    db_.exec_dml("begin");
    insert("caller's");
    // Recording a search that is already stored also removes its earlier copy. The old row must
    // still be there afterwards, so a failed insert has to undo that removal too, while the
    // caller's own insert stays and can be committed.
    EXPECT_THROW(history.record({0, "上海", "", ""}), CppSQLite3Exception);
    db_.exec_dml("commit");
    EXPECT_EQ(keys(), std::vector<std::string>{"caller's"});
    EXPECT_EQ(test::rows_of(db_, "select city from History_tbl"), std::vector<std::string>{"上海"});
}

}  // namespace
}  // namespace kemo
