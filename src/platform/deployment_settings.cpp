#include "platform/deployment_settings.h"

#include <cstdlib>
#include <span>
#include <string_view>

namespace kemo {
namespace {

using Entry = IniFile::Entry;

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
        if (c < '0' || c > '9' || number > high) reject(ini, entry, problem);
        number = number * 10 + (c - '0');
    }
    if (entry.value.empty() || number < low || number > high) reject(ini, entry, problem);
    return number;
}

std::uint16_t port_number(const IniFile& ini, const Entry& entry) {
    return static_cast<std::uint16_t>(
        bounded_number(ini, entry, 1, 65535, "must be a port number"));
}

int small_count(const IniFile& ini, const Entry& entry) {
    return bounded_number(ini, entry, 0, 1000, "must be a number up to 1000");
}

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
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return addresses;
}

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
         if (e.value.size() != 16) reject(ini, e, "must be exactly 16 bytes");
         s.cipher_key = e.value;
     }},
};

}  // namespace

DeploymentSettings DeploymentSettings::from_ini(const IniFile& ini) {
    DeploymentSettings settings;
    for (const Entry& entry : ini.entries()) {
        const Field* field = nullptr;
        for (const Field& candidate : std::span(kFields)) {
            if (candidate.section == entry.section && candidate.key == entry.key) {
                field = &candidate;
                break;
            }
        }
        if (field == nullptr) reject(ini, entry, "unknown setting");
        field->apply(settings, ini, entry);
    }
    return settings;
}

DeploymentSettings DeploymentSettings::from_file(const std::filesystem::path& path) {
    try {
        return from_ini(IniFile::load(path));
    } catch (const IniError& e) {
        throw ConfigError(e.what());
    }
}

DeploymentSettings DeploymentSettings::load(
    const std::optional<std::filesystem::path>& config_option) {
    if (config_option) return from_file(*config_option);
    const char* from_environment = std::getenv(kConfigEnvironmentVariable);
    if (from_environment != nullptr && *from_environment != '\0') {
        return from_file(from_environment);
    }
    return DeploymentSettings{};
}

}  // namespace kemo
