#pragma once
// A small reader for the INI files that carry deployment settings.
//
// Format, one item per line (LF or CRLF endings, UTF-8, an optional byte-order mark):
//   [section]          starts a section; entries before the first section have section ""
//   key = value        spaces and tabs around key and value are dropped
//   ; comment          whole-line comments start with ';' or '#'
// A value is taken verbatim otherwise: there is no quoting and no comment after a value,
// so a value may contain ';', '#' and '='. Section and key names are compared without
// regard to ASCII case and are kept in lower case. A key may appear once per section.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kemo {

// A file that cannot be read or parsed. The message names the file and, for a parse
// error, the line ("settings.ini:4: ..."); it never repeats a value from the file,
// since values may be secrets.
class IniError : public std::runtime_error {
  public:
    IniError(std::string source, int line, const std::string& problem);

    const std::string& source() const { return source_; }
    // 1-based line of the fault; 0 when the file as a whole is at fault.
    int line() const { return line_; }

  private:
    std::string source_;
    int line_;
};

class IniFile {
  public:
    struct Entry {
        std::string section;
        std::string key;
        std::string value;
        int line = 0;
    };

    // Parses `text`; `source` names it in error messages. Throws IniError.
    static IniFile parse(std::string_view text, std::string source = "<text>");
    // Reads and parses a file. Throws IniError when it cannot be read or parsed.
    static IniFile load(const std::filesystem::path& path);

    const std::string& source() const { return source_; }
    // Every entry in file order.
    const std::vector<Entry>& entries() const { return entries_; }
    // The entry for (section, key), names in any ASCII case; null when absent.
    const Entry* find(std::string_view section, std::string_view key) const;

  private:
    std::string source_;
    std::vector<Entry> entries_;
};

}  // namespace kemo
