#include "platform/restart_marker.h"

#include <fstream>
#include <system_error>

namespace kemo {

std::filesystem::path restart_marker_path(const std::filesystem::path& data_folder) {
    return data_folder / "restart.lock";
}

bool write_restart_marker(const std::filesystem::path& data_folder) {
    std::ofstream out(restart_marker_path(data_folder), std::ios::binary | std::ios::trunc);
    out << "lock";
    out.flush();
    return static_cast<bool>(out);
}

bool take_restart_marker(const std::filesystem::path& data_folder, bool remove) {
    const std::filesystem::path marker = restart_marker_path(data_folder);
    std::error_code ignored;
    if (!std::filesystem::exists(marker, ignored)) return false;
    if (remove) std::filesystem::remove(marker, ignored);
    return true;
}

}  // namespace kemo
