#pragma once
// The download of a new build: only a file whose SHA-256 is the one the signed manifest
// names, and no larger than a sane bound, is written to the target and made executable.
// Anything else leaves no file at the target (an older one there is removed too), so
// nothing unverified can ever be started from it.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string_view>

#include "update/update_manifest.h"
#include "web/side_query.h"

namespace kemo {

class HttpGetter;

// Larger than any build of the program with its debugging information.
inline constexpr std::size_t kMaxUpdateBytes = std::size_t(512) * 1024 * 1024;

enum class DownloadOutcome {
    kVerified,      // the target holds the file, executable by its owner only
    kFetchFailed,   // no whole answer (including one larger than the bound)
    kHashMismatch,  // the bytes are not the ones the manifest names
    kWriteFailed,   // the file could not be written
};

// The download target in the application-data folder: "kemoupdate".
std::filesystem::path update_download_target(const std::filesystem::path& application_data);

// Fetches manifest.url with the settings of `getter` (its size cap replaced by `max_bytes`), checks
// it against manifest.sha256 and writes it to `target` beside which it writes first.
DownloadOutcome download_update(const HttpGetter& getter, const UpdateManifest& manifest,
                                const std::filesystem::path& target,
                                std::size_t max_bytes = kMaxUpdateBytes, std::stop_token stop = {});

// The check and the download in one: the manifest of a verified new build now at
// `target`, or nothing, and then no file at `target`.
std::optional<UpdateManifest> fetch_verified_update(const HttpGetter& getter, std::string_view base,
                                                    const QueryIdentity& who,
                                                    const UpdatePublicKey& key,
                                                    const std::filesystem::path& target,
                                                    std::size_t max_bytes = kMaxUpdateBytes,
                                                    std::stop_token stop = {});

// Writes `bytes` to `path` through a file beside it: written, flushed to disk, given
// `mode`, then renamed over `path`, so `path` is always either the old or the whole new
// file. False (and no new file) on any failure.
bool replace_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                             unsigned mode);

}  // namespace kemo
