#pragma once
// The client's one switch: "-silentupdate" at the very start of the command line
// selects updater mode; the target path starts at position 14.

#include <optional>
#include <string>
#include <string_view>

namespace kemo {

// The command line as one text: the arguments after the program name joined by blanks.
std::string join_command_line(int argc, const char* const* argv);

// The updater's target path when the command line selects updater mode.
std::optional<std::string> updater_target(std::string_view command_line);

}  // namespace kemo
