/*
 * Builds the Exec value of a desktop entry in layers, then writes the entry to disk. Each word is
 * quoted and escaped on its own, the words are joined by blanks, and only then are percent signs
 * doubled over the whole line. Folder and Exec value are checked for line breaks before the file
 * is opened, so a refusal leaves an existing launcher untouched.
 */
#include "platform/desktop_launcher.h"

#include <sys/stat.h>

#include <fstream>

namespace kemo {

std::string desktop_exec_quote(const std::string& path) {
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    // The whole value is a string of the launcher format, where a backslash escapes too.
    std::string escaped;
    // With the folder /a$b the quoting above gives "/a\$b" and this pass "/a\\$b"; a backslash in
    // the path itself ends up as four.
    for (char c : quoted) {
        if (c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::string desktop_exec_line(const std::filesystem::path& program,
                              const std::vector<std::string>& arguments) {
    std::string line = desktop_exec_quote(program.string());
    for (const std::string& argument : arguments) line += " " + desktop_exec_quote(argument);
    // A lone "%" would start a field code of the launcher format.
    std::string escaped;
    for (char c : line) {
        if (c == '%') escaped += '%';
        escaped += c;
    }
    return escaped;
}

bool write_desktop_launcher(const std::filesystem::path& desktop, const std::string& name,
                            const std::filesystem::path& program,
                            const std::vector<std::string>& arguments) {
    std::error_code error;
    if (!std::filesystem::is_directory(desktop, error)) return false;
    // Compares the folders on disk, not their spelling, so a link to the same folder counts too;
    // an error counts as different.
    if (std::filesystem::equivalent(desktop, program.parent_path(), error)) return false;
    const std::string folder = program.parent_path().string();
    // A line break would end the Path line and let the rest be read as further keys.
    if (folder.find_first_of("\r\n") != std::string::npos) return false;
    const std::string exec = desktop_exec_line(program, arguments);
    if (exec.find_first_of("\r\n") != std::string::npos) return false;
    const std::filesystem::path file = desktop / (name + ".desktop");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << "[Desktop Entry]\n"
            << "Type=Application\n"
            << "Name=" << name << "\n"
            << "Exec=" << exec << "\n"
            << "Path=" << folder << "\n"
            << "Terminal=false\n";
        // The flush brings out a failed open or write, and the end of the block closes the file
        // before its mode is changed.
        if (!out.flush()) return false;
    }
    // Desktops start only launchers that are marked executable.
    return ::chmod(file.c_str(), 0755) == 0;
}

}  // namespace kemo
