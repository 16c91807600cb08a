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
