#pragma once
// File-system care for the local database file: private permissions, and keeping an
// unusable file aside instead of deleting it.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/private_folder.h"

namespace kemo {

// The endings of the engine's companion files (rollback journal, write-ahead log and
// its index), which belong with the file they sit next to.
inline constexpr const char* kDatabaseCompanionSuffixes[] = {"-journal", "-wal", "-shm"};

// Makes sure the database file exists with mode 0600: a missing file is created
// empty with that mode (the engine treats an empty file as an empty database); an
// existing file that others may read or write is restricted to its owner.
bool make_private_file(const std::filesystem::path& file, std::error_code& error);

// Moves `file` and its companion files aside within the same folder, under the name
// "<file name>.<local time YYYYMMDD-HHMMSS-mmm>.kept" (companions keep their endings
// after that name). Afterwards only the `keep` newest kept copies of this file remain.
// An empty file without companions holds no data and is simply removed. Returns the
// new name, or nothing when nothing was moved.
std::optional<std::filesystem::path> keep_database_aside(const std::filesystem::path& file,
                                                         std::size_t keep);

// The kept copies of `file`, oldest first.
std::vector<std::filesystem::path> kept_database_copies(const std::filesystem::path& file);

}  // namespace kemo
