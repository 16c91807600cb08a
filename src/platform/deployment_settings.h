#pragma once
// Deployment values: what differs between installations and test set-ups rather than
// between users. Every value has a built-in default; an INI file named by the
// command-line option --config, or else by the environment variable KEMO_CONFIG,
// overrides any of them.
//
//   [database]
//   passphrase = ...      key of the local database file
//   [server]
//   addresses = 127.0.0.1,...   information servers probed first (dotted IPv4, by ",")
//   host_pattern = s%d.example  host names made by putting 1..host_count in for "%d"
//   host_count = 25
//   fallback_host = localhost   looked up when no server answers a probe
//   sotp_port = 8010            the SOTP connection
//   probe_port = 6299           the UDP probes
//   cipher_key = ...            the 16-byte payload key both ends share
//
// Adding a value: give it a member below (with its default) and one line in the field
// table of deployment_settings.cpp that names its section and key and parses it.
//
// Some values are secrets (the database passphrase). Nothing here prints or logs
// values, and errors name the file, line and key but never repeat a value.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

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

    // The information servers. The built-in list names this computer only: a
    // deployment's own servers come from its settings file.
    std::vector<std::string> server_addresses = {"127.0.0.1"};
    std::string server_host_pattern;
    int server_host_count = 25;
    std::string fallback_host = "localhost";
    std::uint16_t sotp_port = 8010;
    std::uint16_t probe_port = 6299;
    // Key of the SOTP payload cipher; the server uses the same one.
    std::string cipher_key = "k4rqwmpt7,hzxlan";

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
