/*
 * Stores the arguments of a later start in a small text file and reads them back. The writer puts
 * a line break before each argument and the reader drops the first line, so the two must change
 * together: {"-a", "b"} is written as "lock\n-a\nb".
 */
#include "platform/restart_marker.h"

#include <fstream>
#include <system_error>

namespace kemo {

std::filesystem::path restart_marker_path(const std::filesystem::path& data_folder) {
    return data_folder / "restart.lock";
}

bool write_restart_marker(const std::filesystem::path& data_folder,
                          const std::vector<std::string>& arguments) {
    std::string text = "lock";
    for (const std::string& argument : arguments) {
        // The length 3 is given so that the NUL is searched for too. A refused argument returns
        // before the file is opened, which leaves an earlier marker intact.
        if (argument.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
            return false;
        text += "\n" + argument;
    }
    std::ofstream out(restart_marker_path(data_folder), std::ios::binary | std::ios::trunc);
    out << text;
    // Flushing brings a write error into the stream state before it is returned.
    out.flush();
    return static_cast<bool>(out);
}

std::optional<std::vector<std::string>> take_restart_marker(
    const std::filesystem::path& data_folder, bool remove) {
    const std::filesystem::path marker = restart_marker_path(data_folder);
    std::error_code ignored;
    // No marker gives nullopt; a marker without arguments gives an empty list.
    if (!std::filesystem::exists(marker, ignored)) return std::nullopt;
    std::vector<std::string> arguments;
    {
        std::ifstream in(marker, std::ios::binary);
        std::string line;
        // The first line is "lock".
        std::getline(in, line);
        while (std::getline(in, line)) arguments.push_back(line);
    }
    if (remove) std::filesystem::remove(marker, ignored);
    return arguments;
}

bool remove_restart_marker(const std::filesystem::path& data_folder) {
    std::error_code ignored;
    return std::filesystem::remove(restart_marker_path(data_folder), ignored);
}

}  // namespace kemo
