#pragma once
// The options the client is started with, before its command line proper:
//   --config FILE            the deployment settings (see deployment_settings.h)
//   --replaces-version CODE  updater mode only: the version code of the client it replaces
// Every start of the client by the client itself (the updater, the restart after an
// update, the desktop launcher) carries the same settings as the start of the user.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kemo {

struct LaunchOptions {
    std::optional<std::filesystem::path> config;
    std::optional<int> replaces_version;
    // The arguments after the options.
    std::vector<std::string> command_line;
};

// Reads the leading options of argv[1..]; an unknown word, or an option without a (valid)
// value, ends them and stays in the command line.
LaunchOptions parse_launch_options(int argc, const char* const* argv);
LaunchOptions parse_launch_options(const std::vector<std::string>& arguments);

// The settings file of this run: the --config value, else the file named by KEMO_CONFIG
// when set and not empty; made absolute, since later starts run in other folders.
std::optional<std::filesystem::path> effective_config_file(
    const std::optional<std::filesystem::path>& config_option);

// The arguments that start the client with the settings file `config`: "--config FILE",
// or none.
std::vector<std::string> settings_arguments(const std::optional<std::filesystem::path>& config);

}  // namespace kemo
