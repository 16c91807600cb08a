#pragma once

#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace kemo {

// The rows of one query, read forwards: the query starts on its first row (or at the
// end when there is none). It owns its prepared statement and releases it in
// finalize() or its destructor; moving a query moves the statement.
class CppSQLite3Query {
  public:
    CppSQLite3Query() = default;
    // Takes over `statement`, already stepped once; `eof` tells whether that step
    // found no row.
    CppSQLite3Query(sqlite3* db, sqlite3_stmt* statement, bool eof);
    ~CppSQLite3Query();

    CppSQLite3Query(CppSQLite3Query&& other) noexcept;
    CppSQLite3Query& operator=(CppSQLite3Query&& other) noexcept;
    CppSQLite3Query(const CppSQLite3Query&) = delete;
    CppSQLite3Query& operator=(const CppSQLite3Query&) = delete;

    // True when there is no current row. Throws after finalize().
    bool eof() const;
    // Moves to the next row; at the end eof() becomes true. An engine error releases
    // the statement and throws.
    void next_row();
    // Releases the statement; safe to call more than once.
    void finalize();

    int num_fields() const;
    // Index of the column called `name` (exact spelling); throws
    // "Invalid field name requested" when the query has no such column.
    int field_index(std::string_view name) const;
    bool field_is_null(std::string_view name) const;
    // The column's value on the current row, or `null_value` when it holds NULL.
    int get_int_field(std::string_view name, int null_value = 0) const;
    long long get_int64_field(std::string_view name, long long null_value = 0) const;
    std::string get_string_field(std::string_view name, std::string_view null_value = "") const;
    // The same by column position (0-based).
    std::string get_string_field_at(int index, std::string_view null_value = "") const;

  private:
    void check_statement() const;
    void check_row() const;
    void check_index(int index) const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
    bool eof_ = true;
    int columns_ = 0;
};

}  // namespace kemo
