#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "db/cppsqlite3_exception.h"
#include "db/cppsqlite3_query.h"
#include "db/sql_param.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kemo {

// A connection to one database file through the SQLCipher engine.
//
// Threads: a connection, and every query made from it, belongs to one thread (the
// user-interface thread for the shared connection). Nothing here locks; other threads
// hand their work to that thread instead of touching the connection.
//
// Every engine error throws CppSQLite3Exception. Statements that carry values take
// them as parameters ('?' in the text, values in `params`); a text value is never
// written into the statement text.
class CppSQLite3DB {
  public:
    static constexpr int kBusyTimeoutMs = 60000;

    CppSQLite3DB() = default;
    ~CppSQLite3DB();
    CppSQLite3DB(const CppSQLite3DB&) = delete;
    CppSQLite3DB& operator=(const CppSQLite3DB&) = delete;

    // Opens (creating when missing) the file at `path` (UTF-8) without a key.
    void open(const std::string& path);
    // Opens the file and applies `key` as its passphrase (the key's bytes and length).
    // The engine checks the key when the first statement reads the file, so a wrong
    // key or a file that is not a database shows up there. An empty key throws.
    void open(const std::string& path, std::string_view key);
    // Closes the connection when open; safe when closed.
    void close();
    bool is_open() const { return db_ != nullptr; }

    // Runs statements that return no rows and returns the number of rows the last one
    // changed. The unbound form may hold several statements separated by ';'.
    int exec_dml(std::string_view sql);
    int exec_dml(std::string_view sql, std::initializer_list<SqlParam> params);

    // Prepares one statement, binds `params` and steps to its first row.
    CppSQLite3Query exec_query(std::string_view sql);
    CppSQLite3Query exec_query(std::string_view sql, std::initializer_list<SqlParam> params);

    // First column of the first row read as a decimal number; throws
    // "Invalid scalar query" when there is no row or no column.
    int exec_scalar(std::string_view sql);
    int exec_scalar(std::string_view sql, std::initializer_list<SqlParam> params);

    bool table_exists(std::string_view name);

    long long last_insert_rowid() const;
    void set_busy_timeout(int milliseconds);

  private:
    void check_open() const;
    void apply_busy_timeout();
    // Opens (creating) the file; with a key, the engine encrypts every page with it.
    void open_file(const std::string& path, std::optional<std::string_view> key);
    [[noreturn]] void throw_engine_error(int code) const;
    // Prepares the single statement of `sql` with `params` bound; throws when `sql`
    // holds no statement or more than one.
    sqlite3_stmt* prepare_bound(std::string_view sql, std::initializer_list<SqlParam> params);
    CppSQLite3Query step_query(sqlite3_stmt* statement);

    sqlite3* db_ = nullptr;
    int busy_timeout_ms_ = kBusyTimeoutMs;
};

}  // namespace kemo
