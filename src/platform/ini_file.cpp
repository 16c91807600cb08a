/*
 * Turns INI text into a flat list of entries in one pass, line by line, with lower-case section
 * and key names and the line each entry came from. The current section is carried from line to
 * line and copied into every entry. The same linear lookup serves callers and the parser's own
 * check for duplicates. A malformed line ends the parse with an exception, so a partly filled
 * result is never returned.
 */
#include "platform/ini_file.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/valid_utf8.h"

namespace kemo {
namespace {

std::string_view trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

std::string lower_ascii(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Names are plain identifiers, so a typo or a stray character is caught early.
bool is_valid_name(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

IniError::IniError(std::string source, int line, const std::string& problem)
    : std::runtime_error(source + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " +
                         problem),
      source_(std::move(source)),
      line_(line) {}

IniFile IniFile::parse(std::string_view text, std::string source) {
    IniFile file;
    file.source_ = std::move(source);
    // Left in place, the mark would hide the "[" of a header on the first line.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);

    std::string section;
    int line_number = 0;
    while (!text.empty() || line_number == 0) {
        ++line_number;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        // Always throws, so the code after a failed check may rely on the condition it tested.
        const auto fail = [&](const std::string& problem) {
            throw IniError(file.source_, line_number, problem);
        };
        if (!is_valid_utf8(line)) fail("the line is not valid UTF-8");
        if (line.find('\0') != std::string_view::npos) fail("the line contains a NUL byte");

        line = trim(line);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;

        if (line.front() == '[') {
            // A lone "[" fails here too, since its last character is not "]"; the length minus 2
            // below therefore cannot wrap. "[]" passes on as an empty name and is refused there.
            if (line.back() != ']') fail("a section header must end with ']'");
            const std::string_view name = trim(line.substr(1, line.size() - 2));
            if (!is_valid_name(name)) {
                fail("a section name must be letters, digits, '_', '-' or '.'");
            }
            section = lower_ascii(name);
            continue;
        }

        // Only the first "=" separates: "a = b=c" gives key "a" and value "b=c". An empty value is
        // accepted, an empty key is not.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) fail("expected 'key = value' or '[section]'");
        const std::string_view key = trim(line.substr(0, equals));
        if (!is_valid_name(key)) fail("a key must be letters, digits, '_', '-' or '.'");
        Entry entry{section, lower_ascii(key), std::string(trim(line.substr(equals + 1))),
                    line_number};
        // Entries are searched by section name, so opening a section a second time does not allow
        // its keys to be set again.
        if (const Entry* earlier = file.find(entry.section, entry.key)) {
            fail("key '" + entry.key + "' already set on line " + std::to_string(earlier->line));
        }
        file.entries_.push_back(std::move(entry));
    }
    return file;
}

IniFile IniFile::load(const std::filesystem::path& path) {
    std::error_code ec;
    // Opening a folder as a stream can succeed and fail only on reading, so it is ruled out first.
    // A missing path passes this test and fails at the open below.
    if (std::filesystem::is_directory(path, ec)) {
        throw IniError(path.string(), 0, "is a folder, not a settings file");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) throw IniError(path.string(), 0, "cannot be read");
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) throw IniError(path.string(), 0, "cannot be read");
    return parse(content.str(), path.string());
}

// The pointer refers into `entries_`: it is valid only while this object lives and its list is
// unchanged.
const IniFile::Entry* IniFile::find(std::string_view section, std::string_view key) const {
    const std::string s = lower_ascii(section);
    const std::string k = lower_ascii(key);
    for (const Entry& entry : entries_) {
        if (entry.section == s && entry.key == k) return &entry;
    }
    return nullptr;
}

}  // namespace kemo
