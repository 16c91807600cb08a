/*
 * Works out folders from environment variables, with fallbacks below the home folder, and the
 * program's own path from /proc. The paths are computed anew on each call and nothing is created
 * here, so a returned folder may not exist yet.
 */
#include "platform/user_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace kemo {
namespace fs = std::filesystem;
namespace {

fs::path home_folder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') return home;
    // The entry lies in static storage that a later getpwuid may overwrite; returning a path
    // copies the text.
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return "/tmp";
}

// An XDG variable counts only when it holds an absolute path.
fs::path xdg_folder(const char* variable, const char* fallback_below_home) {
    if (const char* value = std::getenv(variable); value != nullptr && *value == '/') return value;
    return home_folder() / fallback_below_home;
}

}  // namespace

fs::path application_data_folder() { return xdg_folder("XDG_DATA_HOME", ".local/share"); }

fs::path client_data_folder() { return application_data_folder() / "KemoClient"; }

fs::path client_config_folder() { return xdg_folder("XDG_CONFIG_HOME", ".config") / "KemoClient"; }

fs::path runtime_folder() {
    if (const char* value = std::getenv("XDG_RUNTIME_DIR"); value != nullptr && *value == '/') {
        return value;
    }
    return client_data_folder();
}

fs::path desktop_folder() {
    // user-dirs.dirs lines read: XDG_DESKTOP_DIR="$HOME/Desktop"
    const fs::path dirs = xdg_folder("XDG_CONFIG_HOME", ".config") / "user-dirs.dirs";
    // If the file cannot be opened the loop reads nothing and the default below applies.
    std::ifstream in(dirs);
    for (std::string line; std::getline(in, line);) {
        const std::string key = "XDG_DESKTOP_DIR=\"";
        if (!line.starts_with(key) || line.back() != '"') continue;
        // For the line above, the key takes 17 of 31 characters, so 31 - 17 - 1 = 13 are kept:
        // $HOME/Desktop.
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        // The slash after $HOME is dropped because appending an absolute path would replace the
        // home folder. A bare $HOME has 5 characters, and substr(6) would throw on it.
        if (value.starts_with("$HOME"))
            return home_folder() / value.substr(value.size() > 5 ? 6 : 5);
        if (!value.empty() && value.front() == '/') return value;
    }
    return home_folder() / "Desktop";
}

fs::path program_path() {
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : self;
}

// Empty when the link cannot be read, as the parent of an empty path is empty.
fs::path program_folder() { return program_path().parent_path(); }

}  // namespace kemo
