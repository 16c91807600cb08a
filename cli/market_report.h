#pragma once
// What `kemo-cli market` prints: a city's cargo and trucks over the hours read, the
// ratio, each hour, and the ten busiest lanes.

#include <string>
#include <string_view>
#include <vector>

#include "market/market_figures.h"
#include "market/market_store.h"

namespace kemo::cli {

struct MarketReport {
    std::string city;
    MarketHour first = 0, last = 0;
    MarketCounts totals;
    std::vector<MarketPeriod> hours;  // oldest first, every hour, empty ones too
    std::vector<LaneFigures> lanes;   // the ten busiest, busiest first
};

// The figures of `city` over `hours` hours ending with `last`.
MarketReport market_report(MarketStore& store, std::string_view city, MarketHour last, int hours);

// Readable lines:
//   "杭州: cargo 12, trucks 8, ratio 1.50 (24 hours to 2024-03-10 14)"
//   "2024-03-10 13  cargo 3  trucks 1"            one per hour
//   "lane 杭州 -> 上海  cargo 5  trucks 2  ratio 2.50"   one per lane
// A ratio without trucks reads "-".
std::string market_report_text(const MarketReport& report);

// One line: {"city", "cargo", "trucks", "ratio" (null without trucks), "hours": [{"hour":
// "YYYY-MM-DD HH", "cargo", "trucks"}], "lanes": [{"from", "to", "cargo", "trucks"}]}.
std::string market_report_json(const MarketReport& report);

}  // namespace kemo::cli
