/*
 * Checks the names and message texts of CppSQLite3Exception against the constants in the SQLCipher
 * header. Each code goes through the static lookup and through a constructed exception, so both
 * must agree on the name. A message has the form name[code]: text, and a code without a name reads
 * UNKNOWN_ERROR but keeps its number.
 */
#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

#include <string>

#include "db/cppsqlite3_exception.h"

namespace kemo {
namespace {

TEST(CppSQLite3Exception, NamesFollowTheEngineNumbering) {
    struct Case {
        int code;
        const char* name;
    };
    // Codes from the engine's header, so a shifted table shows up.
    const Case cases[] = {
        {SQLITE_OK, "SQLITE_OK"},
        {SQLITE_ERROR, "SQLITE_ERROR"},
        {SQLITE_INTERNAL, "SQLITE_INTERNAL"},
        {SQLITE_PERM, "SQLITE_PERM"},
        {SQLITE_ABORT, "SQLITE_ABORT"},
        {SQLITE_BUSY, "SQLITE_BUSY"},
        {SQLITE_LOCKED, "SQLITE_LOCKED"},
        {SQLITE_NOMEM, "SQLITE_NOMEM"},
        {SQLITE_READONLY, "SQLITE_READONLY"},
        {SQLITE_INTERRUPT, "SQLITE_INTERRUPT"},
        {SQLITE_IOERR, "SQLITE_IOERR"},
        {SQLITE_CORRUPT, "SQLITE_CORRUPT"},
        {SQLITE_NOTFOUND, "SQLITE_NOTFOUND"},
        {SQLITE_FULL, "SQLITE_FULL"},
        {SQLITE_CANTOPEN, "SQLITE_CANTOPEN"},
        {SQLITE_PROTOCOL, "SQLITE_PROTOCOL"},
        {SQLITE_EMPTY, "SQLITE_EMPTY"},
        {SQLITE_SCHEMA, "SQLITE_SCHEMA"},
        {SQLITE_TOOBIG, "SQLITE_TOOBIG"},
        {SQLITE_CONSTRAINT, "SQLITE_CONSTRAINT"},
        {SQLITE_MISMATCH, "SQLITE_MISMATCH"},
        {SQLITE_MISUSE, "SQLITE_MISUSE"},
        {SQLITE_NOLFS, "SQLITE_NOLFS"},
        {SQLITE_AUTH, "SQLITE_AUTH"},
        {SQLITE_FORMAT, "SQLITE_FORMAT"},
        {SQLITE_RANGE, "SQLITE_RANGE"},
        {SQLITE_ROW, "SQLITE_ROW"},
        {SQLITE_DONE, "SQLITE_DONE"},
        {CPPSQLITE_ERROR, "CPPSQLITE_ERROR"},
        // Codes without a name of their own.
        {SQLITE_NOTADB, "UNKNOWN_ERROR"},
        {SQLITE_NOTICE, "UNKNOWN_ERROR"},
        {99, "UNKNOWN_ERROR"},
        {102, "UNKNOWN_ERROR"},
        {-1, "UNKNOWN_ERROR"},
        {999, "UNKNOWN_ERROR"},
    };
    // The list covers both sides of each gap in the names: 25 (SQLITE_RANGE) has one and 26
    // (SQLITE_NOTADB) has none, 100 and 101 have one but 99 and 102 do not, and 999 lies just
    // below CPPSQLITE_ERROR at 1000.
    for (const Case& c : cases) {
        // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
        EXPECT_STREQ(CppSQLite3Exception::error_code_as_string(c.code), c.name) << c.code;
        const CppSQLite3Exception e(c.code, "text");
        // For SQLITE_BUSY, which is 5, this expects "SQLITE_BUSY[5]: text".
        EXPECT_EQ(e.error_message(),
                  std::string(c.name) + "[" + std::to_string(c.code) + "]: text");
        EXPECT_EQ(e.error_code(), c.code);
        // Code that only looks at what() still gets the name and the number.
        EXPECT_STREQ(e.what(), e.error_message().c_str());
    }
}

TEST(CppSQLite3Exception, MessageFormatWithEmptyAndChineseText) {
    // An empty text leaves the colon and the space after it in place.
    EXPECT_EQ(CppSQLite3Exception(1, "").error_message(), "SQLITE_ERROR[1]: ");
    EXPECT_EQ(CppSQLite3Exception(CPPSQLITE_ERROR, "Database not open").error_message(),
              "CPPSQLITE_ERROR[1000]: Database not open");
    // Quotes and Chinese characters pass into the message unchanged.
    EXPECT_EQ(CppSQLite3Exception(19, "表 '货源' 约束").error_message(),
              "SQLITE_CONSTRAINT[19]: 表 '货源' 约束");
}

}  // namespace
}  // namespace kemo
