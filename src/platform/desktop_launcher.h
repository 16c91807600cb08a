#pragma once
// The desktop shortcut: a freedesktop launcher ("Tarvo.desktop") that starts the
// client from its install folder.

#include <filesystem>
#include <string>

namespace kemo {

// Writes `desktop`/`name`.desktop for `program`, replacing any existing one, unless the
// program runs from the desktop folder itself. False when it was not written (the
// desktop folder missing included).
bool write_desktop_launcher(const std::filesystem::path& desktop, const std::string& name,
                            const std::filesystem::path& program);

// The Exec value for a path: quoted, with the characters the launcher format
// reserves escaped.
std::string desktop_exec_quote(const std::string& path);

}  // namespace kemo
