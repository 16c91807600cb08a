/*
 * Provides the file and query helpers of the database tests: a temporary folder that lives as long
 * as its object, whole-file reads and writes, and query results flattened into values a test can
 * compare in one expression. The query helpers need a database that is already open. Failures show
 * in different ways: the folder constructor and columns_of throw, while mode_of and read_bytes
 * return a value.
 */
#include "db_test_support.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kemo::test {

TempFolder::TempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    // mkdtemp writes the chosen name over the six X characters, so the text must be modifiable. An
    // empty TMPDIR is treated like an unset one.
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/kemo_db_test_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

// A file that cannot be opened gives an empty string, the same result as an empty file.
std::string read_bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_bytes(const std::filesystem::path& file, const std::string& bytes) {
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the caller goes on.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

unsigned mode_of(const std::filesystem::path& file) {
    struct stat st {};
    // No real result can equal this value, since the mask below leaves at most 07777.
    if (::stat(file.c_str(), &st) != 0) return 0xFFFFFFFF;
    return st.st_mode & 07777;
}

Columns columns_of(CppSQLite3DB& db, const std::string& table) {
    // A pragma takes a table name, not a parameter; the name is checked to be a plain
    // identifier before it goes into the statement.
    const bool plain = !table.empty() && std::all_of(table.begin(), table.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    });
    if (!plain) throw std::invalid_argument("not a plain table name");
    Columns columns;
    CppSQLite3Query q = db.exec_query("PRAGMA table_info(" + table + ")");
    for (; !q.eof(); q.next_row()) {
        columns.emplace_back(q.get_string_field("name"), q.get_string_field("type"));
    }
    return columns;
}

std::vector<std::string> table_names(CppSQLite3DB& db) {
    std::vector<std::string> names;
    CppSQLite3Query q = db.exec_query(
        "select name from sqlite_master where type='table' and name not like 'sqlite%' "
        "order by name");
    for (; !q.eof(); q.next_row()) names.push_back(q.get_string_field("name"));
    return names;
}

std::vector<std::string> rows_of(CppSQLite3DB& db, const std::string& sql) {
    std::vector<std::string> rows;
    CppSQLite3Query q = db.exec_query(sql);
    for (; !q.eof(); q.next_row()) {
        std::string row;
        for (int i = 0; i < q.num_fields(); ++i) {
            if (i > 0) row += '|';
            row += q.get_string_field_at(i, "<null>");
        }
        rows.push_back(row);
    }
    return rows;
}

void open_keyed(CppSQLite3DB& db, const std::filesystem::path& file, const std::string& key) {
    db.open(file.string(), key);
}

}  // namespace kemo::test
