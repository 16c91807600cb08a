#pragma once
// Opening an encrypted database file with a passphrase, for every file the program keeps:
// open, let the caller check or create what the file holds, and start afresh with a new
// file when the present one cannot be used.
//
// A file that cannot be opened or read with the passphrase, or that the caller finds
// unusable, is never deleted: it is moved aside in its folder as "<name>.<time>.kept"
// (the newest few are kept) so the user's data stays recoverable, and a new file takes
// its place.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "db/cppsqlite3_db.h"

namespace kemo {

struct EncryptedOpenOptions {
    // Passes through the procedure (open, then prepare) before giving up.
    int max_attempts = 5;
    // Copies of unusable files kept aside beside the database file.
    std::size_t kept_copies = 3;
};

struct EncryptedOpenOutcome {
    bool opened = false;
    // Files moved aside during this run, in order.
    std::vector<std::filesystem::path> kept_aside;
    // Whether the file was opened with the passphrase (false when the engine's
    // cryptographic provider could not be used).
    bool encrypted = true;
    int attempts = 0;
};

// Runs on the freshly opened connection. Its first read checks the passphrase. Returns
// true when the file is ready for use, false to have it closed and opened again (after
// an upgrade, say). A CppSQLite3Exception means the file cannot be used: it is moved
// aside and the next pass starts with a new file.
using PrepareDatabase = std::function<bool(CppSQLite3DB&)>;

// Opens `path` on `connection` with `passphrase` and runs `prepare` until it accepts the
// file. On success the connection stays open; otherwise it is closed. The folder of
// `path` is created private to the user when missing, and the file is kept readable and
// writable by its owner only.
EncryptedOpenOutcome open_encrypted_database(CppSQLite3DB& connection,
                                             const std::filesystem::path& path,
                                             std::string_view passphrase,
                                             const EncryptedOpenOptions& options,
                                             const PrepareDatabase& prepare);

}  // namespace kemo
