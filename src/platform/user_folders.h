#pragma once
// Where the client keeps its files on this desktop, following the XDG base-directory
// conventions (the stand-ins for the roaming application-data folder and friends).

#include <filesystem>

namespace kemo {

// $XDG_DATA_HOME, or ~/.local/share when it is unset or not absolute.
std::filesystem::path application_data_folder();
// application_data_folder()/KemoClient: the database, the skin and plug-in folders.
std::filesystem::path client_data_folder();
// $XDG_CONFIG_HOME/KemoClient (or ~/.config/KemoClient): the per-user "registry".
std::filesystem::path client_config_folder();
// $XDG_RUNTIME_DIR when set and absolute, else the client data folder: lock files.
std::filesystem::path runtime_folder();
// XDG_DESKTOP_DIR from ~/.config/user-dirs.dirs, else ~/Desktop.
std::filesystem::path desktop_folder();
// The folder of the running executable.
std::filesystem::path program_folder();
std::filesystem::path program_path();

}  // namespace kemo
