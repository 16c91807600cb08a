#pragma once
// Opening the local database file at start-up: open with the passphrase, create the
// tables in a new file, upgrade a file of an older version, and start afresh with a
// new file when the present one cannot be used.
//
// A file that cannot be opened, read, created or upgraded is never deleted: it is
// moved aside in its folder as "<name>.<time>.kept" (the newest few are kept) so the
// user's data stays recoverable, and a new file with the default rows takes its place.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "db/cppsqlite3_db.h"
#include "platform/deployment_settings.h"

namespace kemo {

// The file's name in the data folder.
inline constexpr std::string_view kLocalDatabaseFileName = "KemoConfig.db";
// Shown to the user (caption "提示") when the file cannot be opened at all.
inline constexpr std::string_view kLocalDatabaseOpenFailed = "数据文件打开失败！";

struct LocalDatabaseOptions {
    // Passes through the procedure (open, and create or upgrade) before giving up.
    int max_attempts = 5;
    // Copies of unusable files kept aside beside the database file.
    std::size_t kept_copies = 3;
};

struct LocalDatabaseOutcome {
    bool opened = false;
    // Empty when opened; otherwise the text to show the user.
    std::string failure_message;
    // Files moved aside during this run, in order.
    std::vector<std::filesystem::path> kept_aside;
    // Whether the file was opened with the passphrase.
    bool encrypted = true;
    // The stored version found on the last pass (0 when the file was new or
    // had no version row).
    int found_version = 0;
    // The version a file was upgraded from during this run; 0 when none was.
    int upgraded_from = 0;
    int attempts = 0;
};

// Opens `path` on `connection` with the passphrase of `settings`; creates the schema
// in a new file and upgrades a file at versions 3 to 11 to version 12. On success the
// connection stays open. The folder of `path` is created private to the user when
// missing, and the file is kept readable and writable by its owner only.
LocalDatabaseOutcome open_local_database(CppSQLite3DB& connection,
                                         const std::filesystem::path& path,
                                         const DeploymentSettings& settings,
                                         const LocalDatabaseOptions& options = {});

}  // namespace kemo
