/*
 * Reads a prepared statement's rows forwards and releases the statement when done. The first step
 * has already been taken when an object is built, so callers test eof(), read fields, then call
 * next_row(). Field reads by name resolve to a column index first and then need a current row. A
 * null statement pointer marks an object that is finalized, moved from or default constructed, and
 * the reading methods throw on it.
 */
#include "db/cppsqlite3_query.h"

#include <sqlcipher/sqlite3.h>

#include <utility>

#include "db/cppsqlite3_exception.h"

namespace kemo {

CppSQLite3Query::CppSQLite3Query(sqlite3* db, sqlite3_stmt* statement, bool eof)
    : db_(db), statement_(statement), eof_(eof), columns_(sqlite3_column_count(statement)) {}

CppSQLite3Query::~CppSQLite3Query() {
    try {
        finalize();
    } catch (...) {
        // A failed release has nowhere to be reported from a destructor.
    }
}

// The source is left with no statement, so its destructor releases nothing and its eof() throws
// just as after finalize().
CppSQLite3Query::CppSQLite3Query(CppSQLite3Query&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      statement_(std::exchange(other.statement_, nullptr)),
      eof_(std::exchange(other.eof_, true)),
      columns_(std::exchange(other.columns_, 0)) {}

CppSQLite3Query& CppSQLite3Query::operator=(CppSQLite3Query&& other) noexcept {
    // Without this test, self-assignment would finalize the very statement it is meant to keep.
    if (this != &other) {
        try {
            // The statement held so far is released before its pointer is overwritten, or it would
            // leak.
            finalize();
        } catch (...) {
        }
        db_ = std::exchange(other.db_, nullptr);
        statement_ = std::exchange(other.statement_, nullptr);
        eof_ = std::exchange(other.eof_, true);
        columns_ = std::exchange(other.columns_, 0);
    }
    return *this;
}

void CppSQLite3Query::check_statement() const {
    if (statement_ == nullptr) {
        throw CppSQLite3Exception(CPPSQLITE_ERROR, "Null Virtual Machine pointer");
    }
}

void CppSQLite3Query::check_row() const {
    check_statement();
    if (eof_) throw CppSQLite3Exception(CPPSQLITE_ERROR, "No current row");
}

// After finalize() the column count keeps its old value, so a passing index alone does not prove
// that a statement is there; check_statement() has to run first.
void CppSQLite3Query::check_index(int index) const {
    if (index < 0 || index >= columns_) {
        throw CppSQLite3Exception(CPPSQLITE_ERROR, "Invalid field index requested");
    }
}

bool CppSQLite3Query::eof() const {
    check_statement();
    return eof_;
}

void CppSQLite3Query::next_row() {
    check_statement();
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_DONE) {
        eof_ = true;
    } else if (rc != SQLITE_ROW) {
        // The message is copied before the statement is finalized, because later engine calls may
        // replace it. The mask reduces an extended code to its primary one: 266 & 0xFF is 10,
        // SQLITE_IOERR.
        CppSQLite3Exception error(rc & 0xFF, sqlite3_errmsg(db_));
        sqlite3_finalize(statement_);
        statement_ = nullptr;
        throw error;
    }
}

void CppSQLite3Query::finalize() {
    if (statement_ == nullptr) return;
    // The statement's earlier step errors were reported where they happened;
    // releasing it always succeeds.
    sqlite3_finalize(statement_);
    // Clearing the pointer makes a second call, or the destructor after an explicit call, return
    // early instead of finalizing twice.
    statement_ = nullptr;
    eof_ = true;
}

int CppSQLite3Query::num_fields() const {
    check_statement();
    return columns_;
}

// Works without a current row too. When two columns share a name, the leftmost wins, so a join
// needs aliases to reach the other.
int CppSQLite3Query::field_index(std::string_view name) const {
    check_statement();
    for (int i = 0; i < columns_; ++i) {
        const char* column = sqlite3_column_name(statement_, i);
        if (column != nullptr && name == column) return i;
    }
    throw CppSQLite3Exception(CPPSQLITE_ERROR, "Invalid field name requested");
}

bool CppSQLite3Query::field_is_null(std::string_view name) const {
    const int index = field_index(name);
    check_row();
    return sqlite3_column_type(statement_, index) == SQLITE_NULL;
}

int CppSQLite3Query::get_int_field(std::string_view name, int null_value) const {
    // The name is resolved before the row is checked, so on an empty result a misspelt column is
    // reported as an invalid name and a correct one as "No current row".
    const int index = field_index(name);
    check_row();
    if (sqlite3_column_type(statement_, index) == SQLITE_NULL) return null_value;
    return sqlite3_column_int(statement_, index);
}

long long CppSQLite3Query::get_int64_field(std::string_view name, long long null_value) const {
    const int index = field_index(name);
    check_row();
    if (sqlite3_column_type(statement_, index) == SQLITE_NULL) return null_value;
    return sqlite3_column_int64(statement_, index);
}

std::string CppSQLite3Query::get_string_field(std::string_view name,
                                              std::string_view null_value) const {
    return get_string_field_at(field_index(name), null_value);
}

std::string CppSQLite3Query::get_string_field_at(int index, std::string_view null_value) const {
    check_statement();
    check_index(index);
    check_row();
    // The type is asked for before the text, since the engine's conversion to text may change what
    // the type call reports.
    if (sqlite3_column_type(statement_, index) == SQLITE_NULL) return std::string(null_value);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, index));
    // The length is read after the text call, so it counts the bytes of the converted text;
    // passing it on also keeps any embedded zero bytes. The copy outlives the engine's buffer,
    // which the next step may invalidate.
    const int length = sqlite3_column_bytes(statement_, index);
    return text != nullptr ? std::string(text, static_cast<std::size_t>(length)) : std::string();
}

}  // namespace kemo
