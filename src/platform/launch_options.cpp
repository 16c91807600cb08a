/*
 * Splits the client's arguments into leading option pairs and the remaining command line, and
 * settles which settings file a run uses. The file found can be turned back into arguments, so
 * that a later start gets the same settings.
 */
#include "platform/launch_options.h"

#include <charconv>
#include <cstdlib>

#include "platform/deployment_settings.h"

namespace kemo {

LaunchOptions parse_launch_options(const std::vector<std::string>& arguments) {
    LaunchOptions options;
    std::size_t i = 0;
    // Options are read in pairs, so a single last word is never taken as an option. On leaving the
    // loop, `i` stands at the first word that belongs to the command line.
    for (; i + 1 < arguments.size(); i += 2) {
        const std::string& option = arguments[i];
        const std::string& value = arguments[i + 1];
        // A second --config does not replace the first: it ends the options and stays in the
        // command line with its value.
        if (option == "--config" && !value.empty() && !options.config) {
            options.config = value;
        } else if (option == "--replaces-version" && !options.replaces_version) {
            int code = 0;
            const auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), code);
            // The number must fill the whole value: "12x" stops at "x", and both words stay in the
            // command line.
            if (error != std::errc() || end != value.data() + value.size()) break;
            options.replaces_version = code;
        } else {
            break;
        }
    }
    options.command_line.assign(arguments.begin() + std::ptrdiff_t(i), arguments.end());
    return options;
}

LaunchOptions parse_launch_options(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return parse_launch_options(arguments);
}

std::optional<std::filesystem::path> effective_config_file(
    const std::optional<std::filesystem::path>& config_option) {
    std::optional<std::filesystem::path> file = config_option;
    if (!file) {
        const char* from_environment = std::getenv(DeploymentSettings::kConfigEnvironmentVariable);
        if (from_environment != nullptr && *from_environment != '\0') file = from_environment;
    }
    if (!file) return std::nullopt;
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::absolute(*file, ignored);
    // If no absolute path can be formed, the path is kept as given rather than lost.
    return absolute.empty() ? *file : absolute;
}

std::vector<std::string> settings_arguments(const std::optional<std::filesystem::path>& config) {
    if (!config) return {};
    return {"--config", config->string()};
}

}  // namespace kemo
