/*
 * Turns a manifest into an executable file at the target. fetch_verified_update first runs the
 * check, then download_update holds the whole body in memory, compares its hash and passes it to
 * replace_file_atomically. The target is cleared on both the check's and the download's failure
 * paths, so its presence can be taken as success.
 */
#include "update/update_download.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "update/update_check.h"
#include "web/http_getter.h"

namespace kemo {

namespace fs = std::filesystem;

fs::path update_download_target(const fs::path& application_data) {
    return application_data / "kemoupdate";
}

bool replace_file_atomically(const fs::path& path, std::string_view bytes, unsigned mode) {
    // Being in the same folder keeps both names on one file system, which rename needs.
    const fs::path part = path.string() + ".part";
    const int fd =
        ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // An interrupted write has stored nothing, so the same range is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            done += std::size_t(n);
    }
    // Flushing before the rename keeps a crash from leaving the final name on incomplete data. The
    // mode comes from fchmod because the umask would limit one given to open.
    ok = ok && ::fsync(fd) == 0 && ::fchmod(fd, mode) == 0;
    // close stands first so that it runs even when ok is already false.
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(part.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(part.c_str());
    return ok;
}

DownloadOutcome download_update(const HttpGetter& getter, const UpdateManifest& manifest,
                                const fs::path& target, std::size_t max_bytes,
                                std::stop_token stop) {
    std::error_code ignored;
    // Whatever was there before is not what this manifest vouches for.
    fs::remove(target, ignored);
    // Works on a copy, so the caller's getter keeps its own limits for other requests.
    HttpGetOptions options = getter.options();
    // A program is larger than a side-service answer; the bound is the caller's.
    options.max_body_bytes = max_bytes;
    // A large file over a slow line takes longer than a side-service answer.
    options.transfer_timeout = std::chrono::minutes(30);
    const HttpGetter bounded(options);
    const HttpGetResult got = bounded.get(manifest.url, stop);
    if (got.code != http_result::kOk) return DownloadOutcome::kFetchFailed;
    // sha256_hex yields lower-case digits and the comparison is exact, so a manifest with
    // upper-case digits does not match.
    if (sha256_hex(got.body) != manifest.sha256) return DownloadOutcome::kHashMismatch;
    if (!replace_file_atomically(target, got.body, 0700)) return DownloadOutcome::kWriteFailed;
    return DownloadOutcome::kVerified;
}

}  // namespace kemo

namespace kemo {

std::optional<UpdateManifest> fetch_verified_update(const HttpGetter& getter, std::string_view base,
                                                    const QueryIdentity& who,
                                                    const UpdatePublicKey& key,
                                                    const std::filesystem::path& target,
                                                    std::size_t max_bytes, std::stop_token stop) {
    UpdateManifest manifest;
    if (check_for_update(getter, base, who, key, manifest, stop) &&
        download_update(getter, manifest, target, max_bytes, stop) == DownloadOutcome::kVerified) {
        return manifest;
    }
    // When the check fails, download_update never runs, so an older file has to be removed here.
    std::error_code ignored;
    std::filesystem::remove(target, ignored);
    return std::nullopt;
}

}  // namespace kemo
