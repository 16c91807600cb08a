/*
 * Runs CppSQLite3DB and CppSQLite3Query against real files in a temporary folder and fixes what
 * callers see: changed-row counts, field values, and the code and text of thrown exceptions. Tests
 * that need a working connection share a fixture with a keyed database and one empty table t. The
 * others build their own connection, because they need it closed, opened with different keys or
 * failing to open. Errors come in two kinds: engine failures carry SQLite's own code, such as 1 or
 * 19, while misuse of the wrapper is reported as 1000.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/cppsqlite3_db.h"
#include "db_test_support.h"
#include "text/gbk.h"

namespace kemo {
namespace {

using test::TempFolder;

// Expects `action` to throw CppSQLite3Exception with `code` and a message that starts
// with `message_start`.
template <typename Action>
void expect_error(Action action, int code, const std::string& message_start) {
    // Only CppSQLite3Exception is caught. An exception of another type leaves this function and
    // fails the test through the framework.
    try {
        action();
        ADD_FAILURE() << "no exception; expected " << message_start;
    } catch (const CppSQLite3Exception& e) {
        EXPECT_EQ(e.error_code(), code) << e.error_message();
        // Only the start is compared, so a caller can give just the name and code, as in
        // "SQLITE_CONSTRAINT[19]: ", and leave the engine's wording open.
        EXPECT_TRUE(e.error_message().starts_with(message_start)) << e.error_message();
    }
}

class WrapperTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::open_keyed(db_, folder_ / "w.db");
        // An integer primary key is the rowid itself in SQLite, so last_insert_rowid() can be used
        // directly as id in the tests below.
        db_.exec_dml("create table t (id integer primary key, n int, v text)");
    }
    // The folder is declared before the connection. Members are destroyed in reverse order, so the
    // connection is gone before the folder is.
    TempFolder folder_;
    CppSQLite3DB db_;
};

TEST(WrapperClosed, EveryOperationReportsDatabaseNotOpen) {
    CppSQLite3DB db;
    const std::string expected = "CPPSQLITE_ERROR[1000]: Database not open";
    expect_error([&] { db.exec_dml("create table x (a)"); }, 1000, expected);
    // The form with bound values is checked separately from the plain one, since both need an open
    // connection.
    expect_error([&] { db.exec_dml("insert into x values (?)", {1}); }, 1000, expected);
    expect_error([&] { db.exec_query("select 1"); }, 1000, expected);
    expect_error([&] { db.exec_scalar("select 1"); }, 1000, expected);
    expect_error([&] { db.table_exists("x"); }, 1000, expected);
    db.close();  // closing a closed connection is harmless
    EXPECT_FALSE(db.is_open());
}

TEST_F(WrapperTest, EngineErrorsCarryNameCodeAndEngineText) {
    expect_error([&] { db_.exec_dml("select * from nosuch"); }, 1,
                 "SQLITE_ERROR[1]: no such table: nosuch");
    expect_error([&] { db_.exec_query("selct 1"); }, 1, "SQLITE_ERROR[1]: ");
    db_.exec_dml("insert into t (id, n) values (1, 1)");
    // Id 1 is already taken by the row above, so the primary key refuses the second insert, and
    // the table still has one row afterwards.
    expect_error([&] { db_.exec_dml("insert into t (id, n) values (?, 2)", {1}); }, 19,
                 "SQLITE_CONSTRAINT[19]: ");
    // The connection stays usable after errors.
    EXPECT_EQ(db_.exec_scalar("select count(*) from t"), 1);
}

TEST_F(WrapperTest, ExecDmlCountsChangedRowsAndRunsScripts) {
    // The script inserts three rows, but the result is 1: the count is that of the last statement
    // that changed rows, not a sum.
    EXPECT_EQ(db_.exec_dml("insert into t (n, v) values (1, 'a'); insert into t (n) values (2);"
                           " -- a comment\n insert into t (n) values (3);"),
              1);
    EXPECT_EQ(db_.exec_dml("update t set n = n + 10"), 3);
    // The update before this left n at 11, 12 and 13, so n > 11 matches two rows.
    EXPECT_EQ(db_.exec_dml("update t set v = ? where n > ?", {"x", 11}), 2);
    EXPECT_EQ(db_.exec_dml("delete from t where n = ?", {99}), 0);
    EXPECT_EQ(db_.exec_dml("create table u (a)"), 0);
    // Blank text has nothing to run and counts as 0 here, whereas exec_query refuses it as an
    // empty statement.
    EXPECT_EQ(db_.exec_dml("   "), 0);
}

TEST_F(WrapperTest, BoundStatementsRefuseMismatchedParametersAndSecondStatements) {
    // The number of values must equal the number of placeholders. Too few and too many are both
    // refused, so no placeholder is silently left as NULL.
    expect_error([&] { db_.exec_dml("insert into t (n) values (?)", {}); }, 1000,
                 "CPPSQLITE_ERROR[1000]: Parameter count");
    expect_error(
        [&] {
            db_.exec_dml("insert into t (n) values (?)", {1, 2});
        },
        1000, "CPPSQLITE_ERROR[1000]: Parameter count");
    // The refusal comes before the first statement runs: the count below is still 0.
    expect_error([&] { db_.exec_dml("insert into t (n) values (?); delete from t", {1}); }, 1000,
                 "CPPSQLITE_ERROR[1000]: Only one statement");
    expect_error([&] { db_.exec_query("  ;  "); }, 1000, "CPPSQLITE_ERROR[1000]: Empty statement");
    EXPECT_EQ(db_.exec_scalar("select count(*) from t"), 0);
    // Trailing blanks, a semicolon and a comment are not a second statement.
    EXPECT_EQ(db_.exec_dml("insert into t (n) values (?);  -- done\n", {5}), 1);
}

TEST_F(WrapperTest, TextValuesRoundTripUnchanged) {
    // The texts cover quotes, an attempt to end the statement, Chinese text and punctuation, LIKE
    // wildcards, an embedded zero byte and the empty text. The explicit length 10 is needed
    // because a string built from the bare literal would end at the zero byte after three
    // characters.
    const std::vector<std::string> texts = {
        "O'Brien",
        "''",
        "'); drop table t; --",
        "微软雅黑",
        "扬州,南京|钢材 煤炭+急",
        "‘引号’“双引号”《书名》、。！",
        "100% _under_ \\back\\",
        std::string("nul\0inside", 10),
        "",
    };
    for (const std::string& text : texts) {
        // Every Chinese text here is within GBK, as user text on the wire is.
        ASSERT_TRUE(utf8_to_gbk(text).ok()) << text;
        db_.exec_dml("insert into t (v) values (?)", {text});
        const long long id = db_.last_insert_rowid();
        // The alias h gives the hex column a simple name, since fields are fetched by name.
        CppSQLite3Query q = db_.exec_query("select v, hex(v) as h from t where id = ?", {id});
        ASSERT_FALSE(q.eof());
        EXPECT_EQ(q.get_string_field("v"), text);
        // Stored as the UTF-8 bytes themselves.
        std::string hex;
        // The bytes are read as unsigned, because a negative char would index outside the digits.
        // The letter O is 0x4F, so it gives 4 and then F.
        for (unsigned char c : text) {
            static const char* digits = "0123456789ABCDEF";
            hex += digits[c >> 4];
            hex += digits[c & 15];
        }
        EXPECT_EQ(q.get_string_field("h"), hex) << text;
        // A bound value finds its row by equality.
        EXPECT_EQ(db_.exec_scalar("select count(*) from t where v = ?", {text}), 1) << text;
    }
    // An empty view without data is the empty text too, never NULL.
    db_.exec_dml("insert into t (v) values (?)", {std::string_view()});
    // The two rows are the empty text at the end of the list and the empty view just inserted.
    EXPECT_EQ(db_.exec_scalar("select count(*) from t where v = '' and v is not null"), 2);
    EXPECT_TRUE(db_.table_exists("t"));
    // Nine texts and the empty view make ten rows. The text containing a drop statement was
    // therefore stored and not run.
    EXPECT_EQ(db_.exec_scalar("select count(*) from t"), static_cast<int>(texts.size()) + 1);
    // A name that would change a formatted statement is just a name that does not exist.
    EXPECT_FALSE(db_.table_exists("t' or '1'='1"));
    // The name is compared case-sensitively here, although SQLite itself accepts T for t in a
    // statement.
    EXPECT_FALSE(db_.table_exists("T"));
}

TEST_F(WrapperTest, QueryReadsRowsFieldsAndNulls) {
    db_.exec_dml("insert into t (n, v) values (?, ?)", {7, "七"});
    db_.exec_dml("insert into t (n, v) values (?, ?)", {nullptr, nullptr});
    // 4294967301 is 2^32 + 5, so reading it through 32 bits would give 5. The value 2.5 goes into
    // a text column, which stores it as the text 2.5.
    db_.exec_dml("insert into t (n, v) values (?, ?)", {4294967301LL, 2.5});

    CppSQLite3Query q = db_.exec_query("select * from t order by id");
    EXPECT_EQ(q.num_fields(), 3);
    ASSERT_FALSE(q.eof());
    // The second argument is what a NULL field returns. This row has a value, so -1 is not used;
    // the next row is NULL and returns it.
    EXPECT_EQ(q.get_int_field("n", -1), 7);
    EXPECT_EQ(q.get_string_field("v", "none"), "七");
    EXPECT_FALSE(q.field_is_null("v"));
    q.next_row();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.get_int_field("n", -1), -1);
    EXPECT_EQ(q.get_string_field("v", "none"), "none");
    EXPECT_TRUE(q.field_is_null("n"));
    q.next_row();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.get_int64_field("n", -1), 4294967301LL);
    EXPECT_EQ(q.get_string_field("v"), "2.5");
    // The default covers NULL only. A misspelt column name still throws, so it cannot pass as an
    // empty field.
    expect_error([&] { q.get_int_field("missing", 0); }, 1000,
                 "CPPSQLITE_ERROR[1000]: Invalid field name requested");
    q.next_row();
    EXPECT_TRUE(q.eof());
    // Past the last row a read throws, while eof() still works. After finalize() even eof()
    // throws, because no statement is left.
    expect_error([&] { q.get_int_field("n", 0); }, 1000, "CPPSQLITE_ERROR[1000]: No current row");

    q.finalize();
    q.finalize();  // twice is harmless
    expect_error([&] { q.eof(); }, 1000, "CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer");
    expect_error([&] { q.next_row(); }, 1000,
                 "CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer");
}

TEST_F(WrapperTest, AssignmentMovesTheStatement) {
    db_.exec_dml("insert into t (n) values (1); insert into t (n) values (2)");
    CppSQLite3Query target = db_.exec_query("select n from t where n = ?", {1});
    CppSQLite3Query source = db_.exec_query("select n from t where n = ?", {2});
    // The target gives up its own query and continues with the source's, so it reads 2 and not 1.
    // The source is left as if finalised.
    target = std::move(source);
    expect_error([&] { source.eof(); }, 1000,
                 "CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer");
    ASSERT_FALSE(target.eof());
    EXPECT_EQ(target.get_int_field("n"), 2);
    // An open query does not keep writes out once it is finalised.
    target.finalize();
    EXPECT_EQ(db_.exec_dml("delete from t"), 2);
}

TEST_F(WrapperTest, ScalarParsesTheFirstColumnAsDecimal) {
    struct Case {
        const char* sql;
        int expected;
    };
    // The value is read like a decimal number in text: leading blanks are skipped, reading stops
    // at the first character that does not fit, and no digits give 0. So 3.9 gives 3, and
    // 99999999999 is held at the largest 32-bit int.
    const Case cases[] = {
        {"select 42", 42},
        {"select '17abc'", 17},
        {"select '  -8'", -8},
        {"select 'abc'", 0},
        {"select null", 0},
        {"select 3.9", 3},
        {"select 99999999999", 2147483647},
        {"select 5, 6", 5},
    };
    for (const Case& c : cases) EXPECT_EQ(db_.exec_scalar(c.sql), c.expected) << c.sql;
    // A NULL value counts as 0, but a query without a row is an error, so callers can tell an
    // empty table from a stored NULL.
    expect_error([&] { db_.exec_scalar("select n from t"); }, 1000,
                 "CPPSQLITE_ERROR[1000]: Invalid scalar query");
}

TEST(WrapperKey, AnotherKeyOrNoKeyCannotReadTheFile) {
    TempFolder folder;
    const auto file = folder / "k.db";
    {
        // The inner block ends this connection before the raw bytes of the file are read.
        CppSQLite3DB db;
        test::open_keyed(db, file, "first key");
        db.exec_dml("create table secret (v text)");
        db.exec_dml("insert into secret values (?)", {"货源 13800000000"});
    }
    // Neither the stored text nor the usual SQLite header may appear in the file. The header is 15
    // characters and a zero byte, hence the explicit length 16.
    EXPECT_EQ(test::read_bytes(file).find("13800000000"), std::string::npos);
    EXPECT_FALSE(test::read_bytes(file).starts_with(std::string("SQLite format 3\0", 16)));

    CppSQLite3DB db;
    // The engine checks the key on the first read.
    test::open_keyed(db, file, "second key");
    // Opening with the wrong key succeeds, and the failure comes only with this first query.
    // Callers must run a statement before they can rely on the key. Code 26 has no name in the
    // wrapper and is shown as UNKNOWN_ERROR.
    expect_error([&] { db.table_exists("secret"); }, 26, "UNKNOWN_ERROR[26]: ");
    db.open(file.string());
    expect_error([&] { db.table_exists("secret"); }, 26, "UNKNOWN_ERROR[26]: ");
    // The failed attempts did not harm the file: the same object opens it again with the right key
    // and reads the row.
    test::open_keyed(db, file, "first key");
    EXPECT_TRUE(db.table_exists("secret"));
    CppSQLite3Query q = db.exec_query("select v from secret");
    EXPECT_EQ(q.get_string_field("v"), "货源 13800000000");

    // An empty passphrase is refused, not treated like the call without one above.
    expect_error([&] { db.open(file.string(), ""); }, 1000,
                 "CPPSQLITE_ERROR[1000]: Empty passphrase");
}

TEST(WrapperOpen, MissingFolderFailsWithCantOpen) {
    TempFolder folder;
    CppSQLite3DB db;
    // The engine creates a missing file but not missing folders, so this open fails, and the
    // object must then report itself as closed.
    expect_error([&] { db.open((folder / "no/such/folder/x.db").string(), "k"); }, 14,
                 "SQLITE_CANTOPEN[14]: ");
    EXPECT_FALSE(db.is_open());
}

}  // namespace
}  // namespace kemo
