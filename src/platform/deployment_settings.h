#pragma once
// Deployment values: what differs between installations and test set-ups rather than
// between users. Every value has a built-in default; an INI file named by the
// command-line option --config, or else by the environment variable KEMO_CONFIG,
// overrides any of them.
//
//   [database]
//   passphrase = ...      key of the local database file
//
// Adding a value: give it a member below (with its default) and one line in the field
// table of deployment_settings.cpp that names its section and key and parses it.
//
// Some values are secrets (the database passphrase). Nothing here prints or logs
// values, and errors name the file, line and key but never repeat a value.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/ini_file.h"

namespace kemo {

// A settings file that cannot be read, cannot be parsed, or carries an unknown key or
// an unusable value. The message names the file and line.
class ConfigError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct DeploymentSettings {
    // Passphrase of the local database file (its page encryption key). Must not be
    // empty. Changing it makes existing files unreadable; the open procedure then
    // keeps such a file aside and starts a new one.
    std::string database_passphrase = "518204736";

    // The environment variable that names a settings file when --config is not given.
    static constexpr const char* kConfigEnvironmentVariable = "KEMO_CONFIG";

    // Built-in defaults overridden by the entries of `ini`. Throws ConfigError.
    static DeploymentSettings from_ini(const IniFile& ini);
    // Built-in defaults overridden by the file at `path`. Throws ConfigError.
    static DeploymentSettings from_file(const std::filesystem::path& path);
    // The settings of this run: the file of `config_option` (the --config value) when
    // given, else the file named by KEMO_CONFIG when set and not empty, else the
    // built-in defaults. Throws ConfigError.
    static DeploymentSettings load(const std::optional<std::filesystem::path>& config_option);
};

}  // namespace kemo
