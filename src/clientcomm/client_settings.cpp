/*
 * Turns deployment values into client settings, expanding a numbered host pattern into server
 * names placed behind the fixed addresses; timings keep their defaults.
 */
#include "client_settings.h"

#include "platform/deployment_settings.h"

namespace kemo {

std::vector<std::string> build_server_list(const std::vector<std::string>& addresses,
                                           const std::string& host_pattern, int count) {
    std::vector<std::string> servers = addresses;
    const auto at = host_pattern.find("%d");
    if (at == std::string::npos) return servers;
    for (int i = 1; i <= count; ++i) {
        std::string host = host_pattern;
        // Each pass starts from a fresh copy of the pattern, so `at` stays valid: "node%d" with
        // count 2 gives "node1" and "node2", and count 0 adds none.
        host.replace(at, 2, std::to_string(i));
        servers.push_back(std::move(host));
    }
    return servers;
}

ClientSettings client_settings_from(const DeploymentSettings& deployment) {
    ClientSettings settings;
    settings.servers = build_server_list(
        deployment.server_addresses, deployment.server_host_pattern, deployment.server_host_count);
    settings.fallback_host = deployment.fallback_host;
    settings.sotp_port = deployment.sotp_port;
    settings.probe_port = deployment.probe_port;
    settings.cipher_key = deployment.cipher_key;
    return settings;
}

}  // namespace kemo
