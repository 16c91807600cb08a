/*
 * Works out paths from the program's folder by text alone, without following links, and asks the
 * file system only whether a result exists.
 */
#include "platform/install_layout.h"

#include <system_error>

namespace kemo {

namespace fs = std::filesystem;

fs::path shared_data_folder(const fs::path& program_folder) {
    // The folder must have no trailing slash: "/usr/bin" gives "/usr/share/kemo", but "/usr/bin/"
    // would give "/usr/bin/share/kemo".
    return (program_folder.parent_path() / "share" / "kemo").lexically_normal();
}

fs::path helper_program(const fs::path& program_folder, std::string_view name) {
    const fs::path installed =
        (program_folder.parent_path() / "libexec" / "kemo" / name).lexically_normal();
    std::error_code error;
    if (fs::is_regular_file(installed, error)) return installed;
    // Returned unchecked, so the caller may get a path where nothing exists.
    return program_folder / name;
}

fs::path shipped_file(const fs::path& program_folder, const fs::path& relative) {
    const fs::path file = shared_data_folder(program_folder) / relative;
    std::error_code error;
    return fs::exists(file, error) ? file : fs::path();
}

}  // namespace kemo
