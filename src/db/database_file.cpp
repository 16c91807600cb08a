/*
 * Prepares the database file with owner-only permissions and moves an unusable one out of the way
 * under a time-stamped name. The stamp ties the functions together: time_stamp() writes it,
 * is_stamp() recognises it, and its fixed width lets a plain sort put the oldest copy first for
 * pruning. Moving aside handles the main file first, then its companions, then deletes surplus
 * copies.
 */
#include "db/database_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

namespace kemo {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kKeptEnding = ".kept";
// "YYYYMMDD-HHMMSS-mmm"
constexpr std::size_t kStampLength = 19;

std::string time_stamp(std::chrono::system_clock::time_point when) {
    const auto since_epoch = when.time_since_epoch();
    const std::time_t seconds =
        std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
    // The remainder is the part within the second: 5042 ms gives 42, printed as "042" so that the
    // width stays fixed.
    const int millis = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count() % 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d-%02d%02d%02d-%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  millis);
    return buffer;
}

// Checks the shape alone: digits everywhere except dashes at positions 8 and 15. Month 99 would
// pass, which is enough to tell kept copies from other files.
bool is_stamp(std::string_view s) {
    if (s.size() != kStampLength) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const bool dash = i == 8 || i == 15;
        if (dash ? s[i] != '-' : (s[i] < '0' || s[i] > '9')) return false;
    }
    return true;
}

// Looks at the directory entry itself, so a symbolic link whose target is gone still counts as a
// taken name.
bool exists_no_follow(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

}  // namespace

bool make_private_file(const fs::path& file, std::error_code& error) {
    error.clear();
    // Without O_TRUNC an existing file keeps its content, and the mode argument applies just to a
    // file created here; the check below handles older ones.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = std::error_code(errno, std::generic_category());
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    // Drops group and other bits and leaves the owner's as they are: 0644 becomes 0600. Working on
    // the descriptor changes the file that was opened, even if the path is renamed meanwhile.
    if (ok && (st.st_mode & 077) != 0) ok = ::fchmod(fd, st.st_mode & 0700) == 0;
    // errno is saved before close(), which could overwrite it.
    if (!ok) error = std::error_code(errno, std::generic_category());
    ::close(fd);
    return ok;
}

std::vector<fs::path> kept_database_copies(const fs::path& file) {
    std::vector<fs::path> copies;
    const std::string prefix = file.filename().string() + ".";
    std::error_code ec;
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    // An unreadable folder gives an empty list, and an error midway ends the scan with the copies
    // found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(prefix) || !name.ends_with(kKeptEnding)) continue;
        // For "app.db" the prefix has 7 characters, so a 31-character name leaves 31 - 7 - 5 = 19
        // for the stamp. For "app.db.kept" the subtraction wraps round, substr cuts it to the
        // remaining "kept", and is_stamp() rejects that.
        const std::string_view stamp = std::string_view(name).substr(
            prefix.size(), name.size() - prefix.size() - kKeptEnding.size());
        if (is_stamp(stamp)) copies.push_back(it->path());
    }
    // The stamps have a fixed width, so name order is time order.
    std::sort(copies.begin(), copies.end());
    return copies;
}

std::optional<fs::path> keep_database_aside(const fs::path& file, std::size_t keep) {
    if (!exists_no_follow(file)) return std::nullopt;

    // An empty file without companions holds nothing worth keeping.
    std::error_code ec;
    bool has_companion = false;
    for (const char* suffix : kDatabaseCompanionSuffixes) {
        fs::path companion = file;
        companion += suffix;
        has_companion = has_companion || exists_no_follow(companion);
    }
    // A companion beside an empty main file may still hold data, so such a pair is moved rather
    // than removed.
    if (!has_companion && fs::is_regular_file(file, ec) && fs::file_size(file, ec) == 0 && !ec) {
        fs::remove(file, ec);
        return std::nullopt;
    }

    // A name not taken yet: two moves within one millisecond take the next one.
    auto when = std::chrono::system_clock::now();
    fs::path kept;
    for (;;) {
        kept = file;
        kept += "." + time_stamp(when) + std::string(kKeptEnding);
        if (!exists_no_follow(kept)) break;
        when += std::chrono::milliseconds(1);
    }

    // If this rename fails, nothing else has been touched and the companions still sit beside
    // their file.
    fs::rename(file, kept, ec);
    if (ec) return std::nullopt;
    // A journal left beside the new file would be played back into it; it belongs
    // to the file just moved.
    for (const char* suffix : kDatabaseCompanionSuffixes) {
        fs::path companion = file;
        companion += suffix;
        if (!exists_no_follow(companion)) continue;
        fs::path moved = kept;
        moved += suffix;
        // The ending follows the whole new name, as in "<kept name>-wal", so the engine can still
        // match the pair and the listing by ".kept" skips it.
        fs::rename(companion, moved, ec);
        if (ec) fs::remove(companion, ec);
    }

    std::vector<fs::path> copies = kept_database_copies(file);
    // The list includes the copy just made. With five copies and a keep of 3, the two at the front
    // go, along with their companions. Each entry leaves the list whether or not its deletion
    // works, so the loop ends even when a file cannot be removed.
    while (copies.size() > keep) {
        const fs::path oldest = copies.front();
        copies.erase(copies.begin());
        fs::remove(oldest, ec);
        for (const char* suffix : kDatabaseCompanionSuffixes) {
            fs::path companion = oldest;
            companion += suffix;
            fs::remove(companion, ec);
        }
    }
    return kept;
}

}  // namespace kemo
