#include "db/cppsqlite3_db.h"

#include <sqlcipher/sqlite3.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

#include "db/page_key.h"

namespace kemo {
namespace {

// Binds every parameter in order; text is copied by the engine.
int bind_all(sqlite3_stmt* statement, std::initializer_list<SqlParam> params) {
    int index = 0;
    for (const SqlParam& param : params) {
        ++index;
        const int rc = std::visit(
            [&](const auto& v) -> int {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::nullptr_t>) {
                    return sqlite3_bind_null(statement, index);
                } else if constexpr (std::is_same_v<T, std::int64_t>) {
                    return sqlite3_bind_int64(statement, index, v);
                } else if constexpr (std::is_same_v<T, double>) {
                    return sqlite3_bind_double(statement, index, v);
                } else {
                    // An empty text is '' and never NULL, also when the view has no data
                    // pointer (SQLite binds a null pointer as NULL).
                    return sqlite3_bind_text64(statement, index,
                                               v.data() != nullptr ? v.data() : "", v.size(),
                                               SQLITE_TRANSIENT, SQLITE_UTF8);
                }
            },
            param.value());
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}

// Ordinary decimal parsing of a column's text: leading blanks, an optional sign and
// the digits that follow; anything else ends the number. Values beyond int saturate.
int parse_decimal(const std::string& text) {
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// The rounds the engine derives page keys with, when this program may derive them in
// its place: only the engine generation whose derivation it repeats (PBKDF2-HMAC-SHA1
// over the file's salt, which later generations replaced).
std::optional<int> engine_key_rounds(sqlite3* db) {
    std::optional<int> rounds;
    const auto read_text = [db](const char* sql) {
        std::string text;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            if (const unsigned char* value = sqlite3_column_text(statement, 0))
                text = reinterpret_cast<const char*>(value);
        }
        sqlite3_finalize(statement);
        return text;
    };
    if (read_text("PRAGMA cipher_version").rfind("3.", 0) != 0) return rounds;
    const int count = std::atoi(read_text("PRAGMA cipher_default_kdf_iter").c_str());
    if (count > 0) rounds = count;
    return rounds;
}

// The check of a derived key reads the file, which may have to wait for a writer.
int open_connection(const std::string& path, sqlite3** db, int busy_timeout_ms) {
    const int rc =
        sqlite3_open_v2(path.c_str(), db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) sqlite3_busy_timeout(*db, busy_timeout_ms);
    return rc;
}

// Keys a new connection with the passphrase. For an existing file the page key is
// derived here (see page_key.h) and checked on the file's first page; a key that does
// not read it leaves the passphrase to the engine on a fresh connection, so a file
// this derivation does not fit opens as it always did.
int key_connection(const std::string& path, sqlite3** db, std::string_view passphrase,
                   int busy_timeout_ms) {
    if (const std::optional<int> rounds = engine_key_rounds(*db)) {
        if (std::optional<std::string> raw = raw_page_key(path, passphrase, *rounds)) {
            int rc = sqlite3_key(*db, raw->data(), static_cast<int>(raw->size()));
            std::memset(raw->data(), 0, raw->size());
            if (rc == SQLITE_OK && sqlite3_exec(*db, "SELECT count(*) FROM sqlite_master", nullptr,
                                                nullptr, nullptr) == SQLITE_OK) {
                return SQLITE_OK;
            }
            sqlite3_close(*db);
            *db = nullptr;
            rc = open_connection(path, db, busy_timeout_ms);
            if (rc != SQLITE_OK) return rc;
        }
    }
    return sqlite3_key(*db, passphrase.data(), static_cast<int>(passphrase.size()));
}

}  // namespace

CppSQLite3DB::~CppSQLite3DB() { close(); }

void CppSQLite3DB::open(const std::string& path) { open_file(path, std::nullopt); }

void CppSQLite3DB::open(const std::string& path, std::string_view key) {
    if (key.empty()) throw CppSQLite3Exception(CPPSQLITE_ERROR, "Empty passphrase");
    open_file(path, key);
}

void CppSQLite3DB::open_file(const std::string& path, std::optional<std::string_view> key) {
    close();
    sqlite3* db = nullptr;
    int rc = open_connection(path, &db, busy_timeout_ms_);
    if (rc == SQLITE_OK && key) rc = key_connection(path, &db, *key, busy_timeout_ms_);
    if (rc != SQLITE_OK) {
        const std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        throw CppSQLite3Exception(rc & 0xFF, message);
    }
    db_ = db;
    apply_busy_timeout();
}

void CppSQLite3DB::close() {
    if (db_ == nullptr) return;
    // Statements still held by queries keep the engine from closing at once; the
    // engine then closes when the last of them is finalised.
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

void CppSQLite3DB::set_busy_timeout(int milliseconds) {
    busy_timeout_ms_ = milliseconds;
    if (db_ != nullptr) apply_busy_timeout();
}

void CppSQLite3DB::apply_busy_timeout() { sqlite3_busy_timeout(db_, busy_timeout_ms_); }

void CppSQLite3DB::check_open() const {
    if (db_ == nullptr) throw CppSQLite3Exception(CPPSQLITE_ERROR, "Database not open");
}

void CppSQLite3DB::throw_engine_error(int code) const {
    throw CppSQLite3Exception(code & 0xFF, sqlite3_errmsg(db_));
}

int CppSQLite3DB::exec_dml(std::string_view sql) {
    check_open();
    int changes = 0;
    const char* next = sql.data();
    const char* const end = sql.data() + sql.size();
    while (next < end) {
        sqlite3_stmt* statement = nullptr;
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v2(db_, next, static_cast<int>(end - next), &statement, &tail);
        if (rc != SQLITE_OK) throw_engine_error(rc);
        next = tail;
        if (statement == nullptr) continue;  // blanks or a comment
        const long long before = sqlite3_total_changes(db_);
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) {
            CppSQLite3Exception error(rc & 0xFF, sqlite3_errmsg(db_));
            sqlite3_finalize(statement);
            throw error;
        }
        changes = static_cast<int>(sqlite3_total_changes(db_) - before);
        sqlite3_finalize(statement);
    }
    return changes;
}

int CppSQLite3DB::exec_dml(std::string_view sql, std::initializer_list<SqlParam> params) {
    check_open();
    sqlite3_stmt* statement = prepare_bound(sql, params);
    const long long before = sqlite3_total_changes(db_);
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        CppSQLite3Exception error(rc & 0xFF, sqlite3_errmsg(db_));
        sqlite3_finalize(statement);
        throw error;
    }
    const int changes = static_cast<int>(sqlite3_total_changes(db_) - before);
    sqlite3_finalize(statement);
    return changes;
}

sqlite3_stmt* CppSQLite3DB::prepare_bound(std::string_view sql,
                                          std::initializer_list<SqlParam> params) {
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    const char* const end = sql.data() + sql.size();
    int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement, &tail);
    if (rc != SQLITE_OK) throw_engine_error(rc);
    if (statement == nullptr) throw CppSQLite3Exception(CPPSQLITE_ERROR, "Empty statement");

    // Anything but blanks and comments after the statement is a second statement,
    // which would run without its share of the parameters.
    sqlite3_stmt* second = nullptr;
    if (tail < end) {
        rc = sqlite3_prepare_v2(db_, tail, static_cast<int>(end - tail), &second, nullptr);
        if (rc != SQLITE_OK || second != nullptr) {
            sqlite3_finalize(second);
            sqlite3_finalize(statement);
            throw CppSQLite3Exception(CPPSQLITE_ERROR, "Only one statement can take parameters");
        }
    }
    if (static_cast<int>(params.size()) != sqlite3_bind_parameter_count(statement)) {
        sqlite3_finalize(statement);
        throw CppSQLite3Exception(CPPSQLITE_ERROR, "Parameter count does not match the statement");
    }
    rc = bind_all(statement, params);
    if (rc != SQLITE_OK) {
        CppSQLite3Exception error(rc & 0xFF, sqlite3_errmsg(db_));
        sqlite3_finalize(statement);
        throw error;
    }
    return statement;
}

CppSQLite3Query CppSQLite3DB::step_query(sqlite3_stmt* statement) {
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) return CppSQLite3Query(db_, statement, true);
    if (rc == SQLITE_ROW) return CppSQLite3Query(db_, statement, false);
    CppSQLite3Exception error(rc & 0xFF, sqlite3_errmsg(db_));
    sqlite3_finalize(statement);
    throw error;
}

CppSQLite3Query CppSQLite3DB::exec_query(std::string_view sql) { return exec_query(sql, {}); }

CppSQLite3Query CppSQLite3DB::exec_query(std::string_view sql,
                                         std::initializer_list<SqlParam> params) {
    check_open();
    return step_query(prepare_bound(sql, params));
}

int CppSQLite3DB::exec_scalar(std::string_view sql) { return exec_scalar(sql, {}); }

int CppSQLite3DB::exec_scalar(std::string_view sql, std::initializer_list<SqlParam> params) {
    CppSQLite3Query query = exec_query(sql, params);
    if (query.eof() || query.num_fields() < 1) {
        throw CppSQLite3Exception(CPPSQLITE_ERROR, "Invalid scalar query");
    }
    // The first column by position, whatever its name; NULL reads as 0.
    return parse_decimal(query.get_string_field_at(0, "0"));
}

bool CppSQLite3DB::table_exists(std::string_view name) {
    return exec_scalar("select count(*) from sqlite_master where type='table' and name=?", {name}) >
           0;
}

long long CppSQLite3DB::last_insert_rowid() const {
    check_open();
    return sqlite3_last_insert_rowid(db_);
}

}  // namespace kemo
