#pragma once
// Deployment values and timings of the client object. The application fills them
// from its deployment settings; tests shorten the timings and use ephemeral ports.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "crypter.h"
#include "net_address.h"
#include "receive_queue.h"

namespace kemo {

struct ClientSettings {
    // Probed in order: dotted addresses first, then host names.
    std::vector<std::string> servers;
    // Looked up only when no probe is answered; empty for none.
    std::string fallback_host;
    std::uint16_t sotp_port = 8010;
    std::uint16_t probe_port = 6299;
    std::string cipher_key = std::string(CCrypter::kDefaultKey);

    std::chrono::milliseconds keep_alive_interval{30000};
    std::chrono::milliseconds resend_period{60000};
    // Waits of the reconnection procedure: after the fallback sweep, before a new pass.
    std::chrono::milliseconds fallback_probe_wait{200};
    std::chrono::milliseconds reconnect_wait{300};
    // How long one TCP connect attempt may take before the next candidate is tried.
    std::chrono::milliseconds connect_timeout{5000};
    // Whether to probe at all (tests that only connect to a fixed server turn it off).
    bool probing = true;
    // Received texts waiting for the dispatcher; when this many wait, the socket is not
    // read until the handlers catch up.
    std::size_t receive_queue_capacity = ReceiveQueue::kCapacity;
    // Looks host names up (server list, fallback host); the system's resolver, bounded
    // in time, when empty.
    HostResolver resolver;
};

// The server list of a deployment: the dotted addresses, then `count` host names made
// by putting 1..count into `host_pattern` where it says "%d".
std::vector<std::string> build_server_list(const std::vector<std::string>& addresses,
                                           const std::string& host_pattern, int count);

}  // namespace kemo

namespace kemo {
struct DeploymentSettings;
// The client's settings for a deployment: its server list (addresses, then the host
// names of its pattern), fallback host, ports and payload key; default timings.
ClientSettings client_settings_from(const DeploymentSettings& deployment);
}  // namespace kemo
