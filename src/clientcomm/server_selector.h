#pragma once
// Which server to connect to: the configured list, UDP probes that rank the servers
// by response time, the preferred server, and the candidates of a connect pass.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "net_address.h"
#include "tick_clock.h"
#include "wake_event.h"

namespace kemo {

class ServerSelector {
  public:
    // Opens the probe socket and starts the thread that reads probe answers; without
    // `probing` (or when the socket cannot be opened) sweeps find nothing. Host names of
    // the list are looked up with `resolver` (the system's bounded look-up when empty).
    ServerSelector(std::vector<std::string> servers, std::string fallback_host,
                   std::uint16_t probe_port, const TickClock& clock, bool probing,
                   HostResolver resolver = {});
    ~ServerSelector();
    ServerSelector(const ServerSelector&) = delete;
    ServerSelector& operator=(const ServerSelector&) = delete;

    // Empties the results, then sends a probe to every server of the list. Between
    // look-ups it asks `cancelled` and stops early when told to.
    void sweep(const CancelCheck& cancelled = {});
    // The start of a sweep of `addresses`: the results are emptied and from now on only
    // answers from these addresses count, one per address (the first).
    void begin_sweep(std::vector<std::uint32_t> addresses);

    // A dotted IPv4 address becomes the preferred server; anything else clears it.
    void set_preferred(std::string_view text);
    std::string preferred() const;
    void set_forced(bool forced);
    bool forced() const;

    // Start of a connect pass: the preferred server (unless forced), then the probed
    // servers in response-time order, without duplicates; the results are emptied.
    void prepare_candidates();
    // Takes the first candidate away; nothing when there are none left.
    std::optional<std::string> take_candidate();
    // When the candidates ran out: the candidates become the probed servers alone and
    // the first of them is returned without being taken (so it is tried again).
    std::optional<std::string> candidates_from_results();

    std::string fallback_host() const { return fallback_host_; }
    bool can_probe() const { return socket_ >= 0; }

    // A probe answer from `sender` echoing `tick`; the probe thread's work, open to tests.
    // Ignored unless `sender` was probed in the current sweep and has not answered yet,
    // so a flood of datagrams cannot grow the results.
    void record_answer(std::uint32_t sender, std::uint32_t echoed_tick, std::int32_t private_rank);
    // (response time, address) in ranking order.
    std::vector<std::pair<std::int32_t, std::string>> results() const;

  private:
    void read_answers();

    const std::vector<std::string> servers_;
    const std::string fallback_host_;
    const std::uint16_t probe_port_;
    const TickClock& clock_;
    const HostResolver resolver_;

    mutable std::mutex mutex_;  // the server-list lock
    std::multimap<std::int32_t, std::string> results_;
    std::set<std::uint32_t> probed_;    // addresses of the current sweep
    std::set<std::uint32_t> answered_;  // of those, the ones that answered
    std::vector<std::string> candidates_;
    std::string preferred_;
    bool forced_ = false;

    int socket_ = -1;
    WakeEvent wake_;
    std::jthread answer_thread_;
};

}  // namespace kemo
