/*
 * Calls mkdir on each prefix of the path from the top down, so a parent is there before its child;
 * the first prefix that is neither made nor already a directory ends the walk.
 */
#include "platform/private_folder.h"

#include <sys/stat.h>

#include <cerrno>

namespace kemo {

bool make_private_folder(const std::filesystem::path& folder, std::error_code& error) {
    namespace fs = std::filesystem;
    error.clear();
    if (folder.empty()) return true;
    fs::path partial;
    for (const fs::path& part : folder) {
        partial /= part;
        if (::mkdir(partial.c_str(), 0700) == 0) continue;
        if (errno == EEXIST && fs::is_directory(partial, error)) continue;
        if (!error)
            error = std::error_code(errno == EEXIST ? ENOTDIR : errno, std::generic_category());
        return false;
    }
    return true;
}

}  // namespace kemo
