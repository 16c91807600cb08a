#pragma once
// The desktop shortcut: a freedesktop launcher ("Tarvo.desktop") that starts the
// client from its install folder with the options it was started with.

#include <filesystem>
#include <string>
#include <vector>

namespace kemo {

// Writes `desktop`/`name`.desktop for `program` and its `arguments`, replacing any
// existing one, unless the program runs from the desktop folder itself. False when it
// was not written (the desktop folder missing included).
bool write_desktop_launcher(const std::filesystem::path& desktop, const std::string& name,
                            const std::filesystem::path& program,
                            const std::vector<std::string>& arguments = {});

// The Exec value: the program and its arguments, each quoted.
std::string desktop_exec_line(const std::filesystem::path& program,
                              const std::vector<std::string>& arguments);

// The Exec value for a path: quoted, with the characters the launcher format
// reserves escaped.
std::string desktop_exec_quote(const std::string& path);

}  // namespace kemo
