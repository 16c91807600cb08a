/*
 * Joins the arguments into one text and takes the update target from it by position.
 */
#include "platform/command_line.h"

namespace kemo {

std::string join_command_line(int argc, const char* const* argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}

// The bare switch still selects updater mode, with an empty target; nullopt means the text does
// not start with it.
std::optional<std::string> updater_target(std::string_view command_line) {
    constexpr std::string_view kSwitch = "-silentupdate";
    if (!command_line.starts_with(kSwitch)) return std::nullopt;
    // The switch is 13 characters; one separator follows it.
    return std::string(command_line.size() > 14 ? command_line.substr(14) : std::string_view());
}

}  // namespace kemo
