#pragma once
// A fresh database file for the store tests, texts that have broken statements built
// by formatting, and a way to make the engine refuse writes to one table.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "db/cppsqlite3_db.h"
#include "db/local_database.h"
#include "db_test_support.h"

namespace kemo::test {

// Texts that must come back byte for byte: quotes, statement fragments, format
// directives, separators the windows use, non-ASCII, an embedded NUL, blanks at both
// ends, and a text longer than any declared column size.
inline std::vector<std::string> awkward_texts() {
    return {
        "O'Brien's \"truck\"",
        "'); delete from History_tbl; --",
        "' or '1'='1",
        "%s %d %% \\n ?",
        "钢材|木材+现货;急，装货",
        "扬州.邗江 🚚 é",
        std::string("nul\0inside", 10),
        "  blanks at both ends  ",
        std::string(600, 'x') + "尾",
    };
}

// Opens a new database file with the schema and default rows.
class StoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(
            open_local_database(db_, folder_ / "KemoConfig.db", DeploymentSettings{}).opened);
        // These tests are about what the statements do, not about surviving a power cut:
        // skipping the disk flush after every statement keeps them fast.
        db_.exec_dml("pragma synchronous = off");
    }

    // Every row of `table` in id order, columns joined by '|' ("<null>" for NULL).
    std::vector<std::string> rows(const std::string& table) {
        return rows_of(db_, "select * from " + table + " order by id");
    }
    int count(const std::string& table) { return db_.exec_scalar("select count(*) from " + table); }

    // From now on every insert and update on `table` (those for which the SQL condition
    // `when` holds) fails with SQLITE_CONSTRAINT "refused", as a full disk or a
    // constraint would in the middle of a sequence.
    void refuse_writes(const std::string& table, const std::string& when = "1") {
        for (const char* event : {"insert", "update"}) {
            db_.exec_dml(std::string("create trigger refuse_") + event + " before " + event +
                         " on " + table + " when " + when +
                         " begin select raise(abort, 'refused'); end");
        }
    }

    TempFolder folder_;
    CppSQLite3DB db_;
};

}  // namespace kemo::test
