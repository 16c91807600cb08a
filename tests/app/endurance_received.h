#pragma once
// The live notices and history rows the client's session received (GlobalIDs), taken from
// its handler list beside the main window's own handler, and their comparison with what
// the server says it sent.
#include <json/json.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_set>

#include "clientcomm/cgc_client_handler.h"

namespace kemo::endurance {

struct Comparison {
    std::size_t sent = 0;     // live notices the server queued to the session
    std::size_t missing = 0;  // of them, received neither live nor in a history page
    std::int32_t first_missing = 0;
};

class Received : public CgcClientHandler {
  public:
    void on_message(const IResponse& m) override;  // dispatch thread

    std::size_t live_count() const { return live_.load(); }
    std::size_t history_count() const { return history_.load(); }
    // Runs the event loop until nothing arrived for `quiet_ms` (at most `max_ms`).
    void wait_quiet(int quiet_ms, int max_ms);
    // `sent`: the GlobalIDs of /admin/deliveries' "live".
    Comparison compare(const Json::Value& sent);

  private:
    std::mutex mutex_;
    std::unordered_set<std::int32_t> ids_;
    std::atomic<std::size_t> live_{0}, history_{0};
    std::atomic<std::size_t> arrivals_{0};
};

}  // namespace kemo::endurance
