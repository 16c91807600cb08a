/*
 * Builds the settings from defaults that an ini file overrides entry by entry. load picks the
 * file, from_file turns IniError into ConfigError, and from_ini finds the row of kFields for an
 * entry and lets it parse and store the value. An entry without a row is tried as a tool page and
 * otherwise refused. Parsers report a bad value through reject, which throws, so a caller gets
 * complete settings or an exception. The other methods join hosts, ports and page paths into web
 * addresses.
 */
#include "platform/deployment_settings.h"

#include <cstdlib>
#include <span>
#include <string_view>

namespace kemo {
namespace {

using Entry = IniFile::Entry;

// Gives messages such as "kemo.ini:7: [server] sotp_port: must be a port number". The value is
// left out, so a passphrase or key does not show up in the message.
[[noreturn]] void reject(const IniFile& ini, const Entry& entry, const std::string& problem) {
    throw ConfigError(ini.source() + ":" + std::to_string(entry.line) + ": [" + entry.section +
                      "] " + entry.key + ": " + problem);
}

// Value parsers for the field table.
std::string non_empty_text(const IniFile& ini, const Entry& entry) {
    if (entry.value.empty()) reject(ini, entry, "must not be empty");
    return entry.value;
}

// A whole decimal number within [low, high]; anything else is rejected with `problem`.
int bounded_number(const IniFile& ini, const Entry& entry, int low, int high,
                   const std::string& problem) {
    int number = 0;
    for (char c : entry.value) {
        // Testing the size before multiplying keeps number below ten times high plus ten, so a
        // long run of digits cannot overflow. With high 65535, "99999999999" is refused at its
        // sixth digit.
        if (c < '0' || c > '9' || number > high) reject(ini, entry, problem);
        number = number * 10 + (c - '0');
    }
    // Catches what the loop cannot: an empty value, a number below low, and one that passes high
    // only with its last digit, such as 70000 for a port.
    if (entry.value.empty() || number < low || number > high) reject(ini, entry, problem);
    return number;
}

std::uint16_t port_number(const IniFile& ini, const Entry& entry) {
    // The upper bound is the largest 16-bit value, so the cast loses nothing.
    return static_cast<std::uint16_t>(
        bounded_number(ini, entry, 1, 65535, "must be a port number"));
}

int small_count(const IniFile& ini, const Entry& entry) {
    return bounded_number(ini, entry, 0, 1000, "must be a number up to 1000");
}

// "a, b" gives two addresses and "a,,b" is refused. An empty value gives an empty list, and a
// comma at the end adds nothing, because the loop stops once rest is empty.
std::vector<std::string> address_list(const IniFile& ini, const Entry& entry) {
    std::vector<std::string> addresses;
    std::string_view rest = entry.value;
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        std::string_view piece = rest.substr(0, comma);
        while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
        while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
        if (piece.empty()) reject(ini, entry, "has an empty address");
        addresses.emplace_back(piece);
        // Without this break, npos + 1 would wrap to 0, nothing would be removed and the loop
        // would not end.
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return addresses;
}

// A host name, IPv4 address, or IPv6 address (bare or in brackets): nothing that could
// change the meaning of the address it is put into.
std::string host_name(const IniFile& ini, const Entry& entry) {
    const std::string& v = entry.value;
    const bool plain = !v.empty() && v.size() < 256 &&
                       v.find_first_not_of(
                           "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                           "0123456789.-:[]") == std::string::npos;
    // Brackets must enclose the whole value, with no other bracket inside: in "[::1]" the first
    // bracket after the opening one is at 4, the last position. An empty value has no brackets, so
    // front() and back() are not reached for it.
    const bool brackets_fit =
        v.find_first_of("[]") == std::string::npos ||
        (v.front() == '[' && v.back() == ']' && v.find_first_of("[]", 1) == v.size() - 1);
    if (!plain || !brackets_fit) reject(ini, entry, "must be a host name or address");
    return v;
}

// 64 hexadecimal digits (a 32-byte key), or empty for none.
std::string hex_key(const IniFile& ini, const Entry& entry) {
    const std::string& v = entry.value;
    if (!v.empty() &&
        (v.size() != 64 || v.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)) {
        reject(ini, entry, "must be 64 hexadecimal digits");
    }
    return v;
}

// A path on the web back end or an http(s) address, without blanks or control characters.
std::string page_address(const IniFile& ini, const Entry& entry) {
    const std::string& v = entry.value;
    // A path may not begin with "//", since browsers read that as the start of another host's
    // address.
    const bool form = v == "/" || (v.size() > 1 && v.front() == '/' && v[1] != '/') ||
                      v.starts_with("http://") || v.starts_with("https://");
    bool clean = true;
    // Reading bytes as unsigned lets those from 0x80 up, as in UTF-8 text, pass the comparison; as
    // signed values they would be negative and refused.
    for (unsigned char c : v) clean = clean && c > ' ' && c != 0x7F;
    if (!form || !clean)
        reject(ini, entry, "must be a path beginning with / or an http(s) address");
    return v;
}

// A switch: true/yes/1 or false/no/0.
bool switch_value(const IniFile& ini, const Entry& entry) {
    // The spelling must match exactly, so "True" is refused.
    const std::string& v = entry.value;
    if (v == "true" || v == "yes" || v == "1") return true;
    if (v == "false" || v == "no" || v == "0") return false;
    reject(ini, entry, "must be true or false");
    return false;
}

// A program followed by its arguments, separated by blanks.
std::vector<std::string> command_words(const IniFile& ini, const Entry& entry) {
    std::vector<std::string> words;
    std::string word;
    // The added blank ends the last word, which would otherwise not be stored. Quotes have no
    // special meaning, so an argument cannot contain a blank.
    for (char c : entry.value + " ") {
        if (c == ' ' || c == '\t') {
            if (!word.empty()) words.push_back(std::move(word));
            // A moved-from string has no specified content, so it is emptied before the next word.
            word.clear();
        } else {
            word += c;
        }
    }
    if (words.empty()) reject(ini, entry, "must name a program");
    return words;
}

std::string bracketed(const std::string& host) {
    if (host.find(':') != std::string::npos && !host.starts_with("[")) return "[" + host + "]";
    return host;
}

std::string http_base(const std::string& host, std::uint16_t port) {
    return "http://" + bracketed(host) + ":" + std::to_string(port);
}

// One row of the table. apply is a plain function pointer, so the lambdas cannot capture anything
// and get all they need as arguments.
struct Field {
    std::string_view section;
    std::string_view key;
    void (*apply)(DeploymentSettings& settings, const IniFile& ini, const Entry& entry);
};

// One line per value that a settings file may set (section and key in lower case).
constexpr Field kFields[] = {
    {"database", "passphrase",
     [](DeploymentSettings& s, const IniFile& ini, const Entry& e) {
         s.database_passphrase = non_empty_text(ini, e);
     }},
    {"server", "addresses",
     [](DeploymentSettings& s, const IniFile& ini, const Entry& e) {
         s.server_addresses = address_list(ini, e);
     }},
    {"server", "host_pattern",
     [](DeploymentSettings& s, const IniFile&, const Entry& e) {
         s.server_host_pattern = e.value;
     }},
    {"server", "host_count",
     [](DeploymentSettings& s, const IniFile& ini, const Entry& e) {
         s.server_host_count = small_count(ini, e);
     }},
    {"server", "fallback_host",
     [](DeploymentSettings& s, const IniFile&, const Entry& e) { s.fallback_host = e.value; }},
    {"server", "sotp_port",
     [](DeploymentSettings& s, const IniFile& ini, const Entry& e) {
         s.sotp_port = port_number(ini, e);
     }},
    {"server", "probe_port",
     [](DeploymentSettings& s, const IniFile& ini, const Entry& e) {
         s.probe_port = port_number(ini, e);
     }},
    {"server", "cipher_key",
     [](DeploymentSettings& s, const IniFile& ini, const Entry& e) {
         // size() counts bytes, so a character outside ASCII uses up several of the 16 in UTF-8.
         if (e.value.size() != 16) reject(ini, e, "must be exactly 16 bytes");
         s.cipher_key = e.value;
     }},
    {"web", "host",
     [](DeploymentSettings& s, const IniFile& ini, const Entry& e) {
         s.web_host = host_name(ini, e);
     }},
    {"web", "side_port",
     [](DeploymentSettings& s, const IniFile& ini, const Entry& e) {
         s.web_side_port = port_number(ini, e);
     }},
    {"web", "report_port",
     [](DeploymentSettings& s, const IniFile& ini, const Entry& e) {
         s.web_report_port = port_number(ini, e);
     }},
    {"web", "full_ad_page",
     [](DeploymentSettings& s, const IniFile& ini, const Entry& e) {
         s.full_ad_page = page_address(ini, e);
     }},
    {"web", "left_panel",
     [](DeploymentSettings& s, const IniFile& ini, const Entry& e) {
         s.web_left_panel = switch_value(ini, e);
     }},
    {"web", "prepare_engine",
     [](DeploymentSettings& s, const IniFile& ini, const Entry& e) {
         s.web_prepare_engine = switch_value(ini, e);
     }},
    {"web", "user_center_page",
     [](DeploymentSettings& s, const IniFile& ini, const Entry& e) {
         s.user_center_page = page_address(ini, e);
     }},
    {"web", "website_page",
     [](DeploymentSettings& s, const IniFile& ini, const Entry& e) {
         s.website_page = page_address(ini, e);
     }},
    {"web", "help_page",
     [](DeploymentSettings& s, const IniFile& ini, const Entry& e) {
         s.help_page = page_address(ini, e);
     }},
    {"partner", "host",
     [](DeploymentSettings& s, const IniFile& ini, const Entry& e) {
         s.partner_host = host_name(ini, e);
     }},
    {"partner", "port",
     [](DeploymentSettings& s, const IniFile& ini, const Entry& e) {
         s.partner_port = port_number(ini, e);
     }},
    {"tools", "calculator",
     [](DeploymentSettings& s, const IniFile& ini, const Entry& e) {
         s.calculator_command = command_words(ini, e);
     }},
    {"tools", "text_editor",
     [](DeploymentSettings& s, const IniFile& ini, const Entry& e) {
         s.text_editor_command = command_words(ini, e);
     }},
    {"update", "public_key",
     [](DeploymentSettings& s, const IniFile& ini, const Entry& e) {
         s.update_public_key = hex_key(ini, e);
     }},
};

// The tool pages share one parser; their keys are the menu item names.
bool apply_tool_page(DeploymentSettings& settings, const IniFile& ini, const Entry& entry) {
    // Replaces the address of a page already in the list and never adds one. A false result makes
    // from_ini refuse the entry.
    if (entry.section != "tools") return false;
    for (DeploymentSettings::ToolPage& page : settings.tool_pages) {
        if (page.item == entry.key) {
            page.address = page_address(ini, entry);
            return true;
        }
    }
    return false;
}

}  // namespace

DeploymentSettings DeploymentSettings::from_ini(const IniFile& ini) {
    DeploymentSettings settings;
    // Entries are applied in the order given, so if a key comes twice, the later value stands.
    for (const Entry& entry : ini.entries()) {
        const Field* field = nullptr;
        for (const Field& candidate : std::span(kFields)) {
            if (candidate.section == entry.section && candidate.key == entry.key) {
                field = &candidate;
                break;
            }
        }
        // The table goes first because "calculator" and "text_editor" share the tools section with
        // the pages but hold commands.
        if (field != nullptr) {
            field->apply(settings, ini, entry);
        } else if (!apply_tool_page(settings, ini, entry)) {
            // A misspelt key stops the loading here instead of quietly leaving the default in
            // force.
            reject(ini, entry, "unknown setting");
        }
    }
    return settings;
}

std::string DeploymentSettings::web_side_base() const { return http_base(web_host, web_side_port); }

std::string DeploymentSettings::web_report_base() const {
    return http_base(web_host, web_report_port);
}

std::string DeploymentSettings::partner_base() const {
    return http_base(partner_host, partner_port);
}

std::string DeploymentSettings::web_page_address(std::string_view page) const {
    if (page.starts_with("/")) return web_side_base() + std::string(page);
    return std::string(page);
}

// The item is the full menu name, prefix included, and nullopt means that no page has it.
std::optional<std::string> DeploymentSettings::tool_page_address(std::string_view item) const {
    for (const ToolPage& page : tool_pages) {
        if (page.item == item) return web_page_address(page.address);
    }
    return std::nullopt;
}

std::vector<DeploymentSettings::ToolPage> DeploymentSettings::default_tool_pages() {
    std::vector<ToolPage> pages;
    for (std::string_view item : kToolMenuItems) {
        // An item named "menu_tool_map" would get "/tools/map.aspx". The prefix is cut off by
        // length without being compared, and substr throws if an item is shorter than it, so new
        // menu items must keep the prefix.
        const std::string_view name = item.substr(std::string_view("menu_tool_").size());
        pages.push_back({std::string(item), "/tools/" + std::string(name) + ".aspx"});
    }
    return pages;
}

DeploymentSettings DeploymentSettings::from_file(const std::filesystem::path& path) {
    try {
        return from_ini(IniFile::load(path));
    } catch (const IniError& e) {
        throw ConfigError(e.what());
    }
}

// The option wins over the environment variable, and the built-in defaults apply only when neither
// names a file. If the chosen file fails, the exception leaves load and no other source is tried.
DeploymentSettings DeploymentSettings::load(
    const std::optional<std::filesystem::path>& config_option) {
    if (config_option) return from_file(*config_option);
    const char* from_environment = std::getenv(kConfigEnvironmentVariable);
    // A variable that is set but empty counts as not set.
    if (from_environment != nullptr && *from_environment != '\0') {
        return from_file(from_environment);
    }
    return DeploymentSettings{};
}

}  // namespace kemo
