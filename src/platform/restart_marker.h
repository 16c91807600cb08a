#pragma once
// The restart marker: a file "restart.lock" in the program's data folder that asks the
// updater to start the program again once it has replaced it. It holds the four
// characters "lock", then the arguments of that start (the options the user started the
// client with), one per line.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kemo {

std::filesystem::path restart_marker_path(const std::filesystem::path& data_folder);

// Creates or replaces the marker; false when it cannot be written or an argument holds
// a line break.
bool write_restart_marker(const std::filesystem::path& data_folder,
                          const std::vector<std::string>& arguments = {});

// The arguments recorded in the marker when it is there; removes it when `remove` is set.
std::optional<std::vector<std::string>> take_restart_marker(
    const std::filesystem::path& data_folder, bool remove);

// Removes the marker; whether there was one.
bool remove_restart_marker(const std::filesystem::path& data_folder);

}  // namespace kemo
