#pragma once
// What the market view shows: counts of a city per hour or per day, and lanes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "market/market_time.h"

namespace kemo {

struct MarketCounts {
    int cargo = 0;   // TypeID 1 and 5
    int trucks = 0;  // TypeID 2
    int all = 0;     // every counted notice, with or without a type

    // 货/车比: cargo over trucks; none without trucks.
    std::optional<double> ratio() const {
        if (trucks == 0) return std::nullopt;
        return static_cast<double>(cargo) / trucks;
    }
    bool operator==(const MarketCounts&) const = default;
};

// One hour (or one day) of a city, with the same hour of the day before (or the day
// before) to compare with.
struct MarketPeriod {
    std::int64_t period = 0;  // a MarketHour or a MarketDay
    MarketCounts counts;
    MarketCounts before;
    // Notices were counted in the period, none of them live: its figures come from the
    // server's history pages only.
    bool from_history = false;

    int cargo_change() const { return counts.cargo - before.cargo; }
    int trucks_change() const { return counts.trucks - before.trucks; }
    // None unless both periods have a ratio.
    std::optional<double> ratio_change() const {
        const auto now = counts.ratio();
        const auto then = before.ratio();
        if (!now || !then) return std::nullopt;
        return *now - *then;
    }
};

struct LaneFigures {
    std::string from, to;
    int cargo = 0;
    int trucks = 0;
    std::optional<double> ratio() const {
        return MarketCounts{cargo, trucks, cargo + trucks}.ratio();
    }
    bool operator==(const LaneFigures&) const = default;
};

// Everything the market window shows for one city.
struct MarketView {
    std::string city;
    MarketHour current_hour = 0;
    MarketCounts last_24_hours;
    std::vector<MarketPeriod> hours;  // the last 24 hours, oldest first
    std::vector<MarketPeriod> days;   // the last 30 days, oldest first
    std::vector<LaneFigures> lanes;   // the ten busiest lanes of the last 24 hours
};

}  // namespace kemo
