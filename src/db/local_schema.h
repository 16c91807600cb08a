#pragma once
// The tables of the local database file and how a file of an older layout is brought
// to the current one.

#include <span>
#include <string_view>

#include "db/cppsqlite3_db.h"

namespace kemo {

inline constexpr int kLocalSchemaVersion = 12;

// The statements that give an empty file the tables, the display-settings row, the
// version row and the ten option rows, in the order they run.
std::span<const std::string_view> local_schema_statements();

// True for the stored versions that upgrade_local_schema knows (3 to 11).
bool local_schema_upgradable(int stored_version);

// The statements that bring a file at `stored_version` (3 to 11) to the current
// version; the first one writes the new version number. Empty for other versions.
std::span<const std::string_view> local_schema_upgrade_statements(int stored_version);

// Runs the statements above in one transaction: either all of them take effect or,
// when one fails, none does and the error is thrown.
void create_local_schema(CppSQLite3DB& db);
void upgrade_local_schema(CppSQLite3DB& db, int stored_version);

}  // namespace kemo
