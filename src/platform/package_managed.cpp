/*
 * Decides by two tests, both needed: the program's folder lies at or below the prefix, and the
 * marker file exists in the matching shared data folder.
 */
#include "platform/package_managed.h"

#include <algorithm>
#include <system_error>

#include "platform/install_layout.h"
#include "platform/user_folders.h"

namespace kemo {

namespace fs = std::filesystem;

bool package_managed_install(const fs::path& program, const fs::path& system_prefix) {
    const fs::path path = program.lexically_normal();
    const fs::path prefix = system_prefix.lexically_normal();
    // The program's folder is the prefix or below it.
    const fs::path folder = path.parent_path();
    // Compares whole path components, so "/usrlocal/bin" is not below "/usr". The prefix must come
    // without a trailing slash, which would add an empty component that matches nothing.
    const auto [prefix_end, folder_at] =
        std::mismatch(prefix.begin(), prefix.end(), folder.begin(), folder.end());
    if (prefix_end != prefix.end() || !path.is_absolute()) return false;
    std::error_code error;
    return fs::is_regular_file(shared_data_folder(folder) / kPackageMarker, error);
}

bool package_managed_install() { return package_managed_install(program_path()); }

}  // namespace kemo
