#pragma once
// Counted notices for the market window's tools: a busy city's 30 days and the current
// day, as the client would have counted them, the same at every run.
#include <string>

#include "market/market_store.h"

namespace kemo {

// Writes into `store` the notices of `city` for every hour of the 30 days before
// `current` up to it (a day's rhythm, more cargo than trucks by day), departing for
// twelve destinations and arriving from them. The hours `history_hours` before
// the last day come from the server's history pages only. Returns the notices written.
int fill_market_sample(MarketStore& store, const std::string& city, MarketHour current,
                       int history_hours = 0);

}  // namespace kemo
