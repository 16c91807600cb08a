#pragma once
// Helpers shared by the database tests: a private temporary folder, file bytes, and
// reading table layouts and rows.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "db/cppsqlite3_db.h"

namespace kemo::test {

inline constexpr const char* kPassphrase = "518204736";

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it at the end.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

std::string read_bytes(const std::filesystem::path& file);
void write_bytes(const std::filesystem::path& file, const std::string& bytes);
// Permission bits of a file or folder (e.g. 0600).
unsigned mode_of(const std::filesystem::path& file);

// (column name, declared type) in table order.
using Columns = std::vector<std::pair<std::string, std::string>>;
Columns columns_of(CppSQLite3DB& db, const std::string& table);
// Names of the tables the schema holds (without the engine's own), sorted.
std::vector<std::string> table_names(CppSQLite3DB& db);
// Every row of `sql` with its columns read as text ("<null>" for NULL), joined by '|'.
std::vector<std::string> rows_of(CppSQLite3DB& db, const std::string& sql);

// Opens `file` with the built-in passphrase (or `key`).
void open_keyed(CppSQLite3DB& db, const std::filesystem::path& file,
                const std::string& key = kPassphrase);

}  // namespace kemo::test
