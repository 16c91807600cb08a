#pragma once
// The restart marker: a file "restart.lock" in the program's data folder that asks the
// updater to start the program again once it has replaced it. Only its existence
// matters; it holds the four characters "lock".

#include <filesystem>

namespace kemo {

std::filesystem::path restart_marker_path(const std::filesystem::path& data_folder);

// Creates or replaces the marker; false when it cannot be written.
bool write_restart_marker(const std::filesystem::path& data_folder);

// Whether the marker is there; removes it when `remove` is set.
bool take_restart_marker(const std::filesystem::path& data_folder, bool remove);

}  // namespace kemo
