#pragma once
// Notices the user asked to have re-published on a schedule.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace kemo {

struct ResendEntry {
    std::string message;
    std::string telephone;
    std::string start_city;
    std::string send_to_city;
    std::int32_t type = 0;
    std::int32_t key = 0;
    std::int32_t interval = 0;    // minutes between re-publications
    std::uint32_t last_time = 0;  // tick count of the last re-publication
    std::int32_t remaining = 0;   // re-publications still to do
    std::int32_t extra = 0;       // carried for the windows
};

class ResendList {
  public:
    // Ignored when an entry with the same message and send-to city, or the same key,
    // is already there.
    void add(const ResendEntry& entry);
    void remove(std::int32_t key);
    void clear();
    std::size_t count() const;
    std::vector<ResendEntry> copy() const;  // in key order

    // One pass of the timer at tick `now`: every entry whose interval has come (only
    // the minutes within the current hour count) is handed to `resend`, counted
    // down and stamped; an entry that reaches exactly 0 remaining is removed.
    // The list stays locked during the pass.
    void run_due(std::uint32_t now, const std::function<void(const ResendEntry&)>& resend);

  private:
    mutable std::mutex mutex_;
    std::map<std::int32_t, ResendEntry> entries_;
};

}  // namespace kemo
