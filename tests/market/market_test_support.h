#pragma once
// What the market tests share: notices built in one line, and a clock the test moves.

#include <atomic>
#include <cstdint>
#include <string>

#include "info/information_record.h"
#include "market/market_time.h"

namespace kemo::test {

// 2024-03-10 14:00, the tests' "now".
inline constexpr MarketHour kNow = civil_hour(2024, 3, 10, 14);

// "YYYY-MM-DD HH:MM:SS" of a minute within an hour.
inline std::string send_time_of(MarketHour hour, int minute = 5) {
    return format_market_hour(hour) + ":" + (minute < 10 ? "0" : "") + std::to_string(minute) +
           ":00";
}

inline InformationRecord notice(std::int32_t global_id, std::int32_t type_id, std::string from,
                                std::string to, MarketHour hour = kNow, std::int32_t user_id = 0,
                                std::string message = "") {
    InformationRecord r;
    r.GlobalID = global_id;
    r.ID = global_id;
    r.TypeID = type_id;
    r.UserID = user_id;
    r.FromCity = std::move(from);
    r.ToCity = std::move(to);
    r.Message = message.empty() ? "消息 " + std::to_string(global_id) : std::move(message);
    r.SendTime = send_time_of(hour);
    return r;
}

class ManualHourClock {
  public:
    explicit ManualHourClock(MarketHour start = kNow) : hour_(start) {}
    MarketHour operator()() const { return hour_.load(); }
    void set(MarketHour hour) { hour_.store(hour); }

  private:
    std::atomic<MarketHour> hour_;
};

}  // namespace kemo::test
