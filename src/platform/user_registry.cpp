/*
 * Keeps named text values in an INI file, one section for each key path. Reading loads the file on
 * every call, so nothing is cached. Writing loads all entries, changes or adds one in memory,
 * writes everything to a second file and renames that over the first. Only sections and entries
 * are written back, so anything else in the file is lost at the next write.
 */
#include "platform/user_registry.h"

#include <fstream>
#include <map>
#include <vector>

#include "platform/ini_file.h"
#include "platform/private_folder.h"
#include "platform/user_folders.h"

namespace kemo {
namespace {

// A value is written on one line: line breaks would start a new entry.
bool writable(const std::string& text) { return text.find_first_of("\r\n") == std::string::npos; }

// Changes ASCII letters only, so the result does not depend on the locale.
std::string lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// A key path like "Software\KemoClient" is kept as the section "software.kemoclient".
std::string section_for(const std::string& key) {
    std::string section = lower(key);
    for (char& c : section) {
        if (c == '\\') c = '.';
    }
    return section;
}

// Keeps out spaces, brackets, equals signs and line breaks, which could be read as INI syntax.
// Section names are tested after section_for, when backslashes are already dots: "Software\My App"
// is refused for its space.
bool is_name(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

UserRegistry UserRegistry::for_current_user() {
    return UserRegistry(client_config_folder() / "registry.ini");
}

std::optional<std::string> UserRegistry::value(const std::string& key,
                                               const std::string& name) const {
    // A file that fails to load with IniError and an entry that is not there look the same to the
    // caller.
    try {
        const IniFile ini = IniFile::load(file_);
        if (const IniFile::Entry* entry = ini.find(section_for(key), name)) return entry->value;
    } catch (const IniError&) {
    }
    return std::nullopt;
}

bool UserRegistry::set_value(const std::string& key, const std::string& name,
                             const std::string& value) {
    const std::string section_name = section_for(key);
    if (!is_name(section_name) || !is_name(name) || !writable(value)) return false;
    // Section order of the file, each with its entries in order.
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> sections;
    try {
        const IniFile existing = IniFile::load(file_);
        for (const IniFile::Entry& e : existing.entries()) {
            // A new group starts whenever the section differs from the previous entry's, so
            // entries in the order a, b, a give three groups.
            if (sections.empty() || sections.back().first != e.section)
                sections.push_back({e.section, {}});
            sections.back().second.emplace_back(e.key, e.value);
        }
    } catch (const IniError&) {
        sections.clear();  // missing or unreadable: start afresh
    }
    bool stored = false;
    for (auto& [section, entries] : sections) {
        if (section != section_name) continue;
        for (auto& [entry_name, entry_value] : entries) {
            // The loop goes on after a match, so repeated entries of the same name all get the new
            // value.
            if (entry_name == lower(name)) entry_value = value, stored = true;
        }
        if (!stored) entries.emplace_back(lower(name), value), stored = true;
    }
    if (!stored) sections.push_back({section_name, {{lower(name), value}}});

    std::error_code error;
    if (!make_private_folder(file_.parent_path(), error)) return false;
    // The second file is in the same folder, since rename cannot cross file systems.
    const std::filesystem::path temporary = file_.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        for (const auto& [section, entries] : sections) {
            out << "[" << section << "]\n";
            for (const auto& [entry_name, entry_value] : entries)
                out << entry_name << " = " << entry_value << "\n";
        }
        // A failed write returns before the rename and leaves the old file as it was.
        if (!out.flush()) return false;
    }
    std::filesystem::rename(temporary, file_, error);  // whole or not at all
    return !error;
}

}  // namespace kemo
