#pragma once
// The market's message handler: every notice the client receives (the followed city's
// rows and live notices, search rows and live matches) is counted once, on the dispatch
// thread that delivers it, before or after the windows see it. Rows of lists (Signs 2
// and 11) count as history, live notices (Signs 10 and 12) as live.

#include "clientcomm/cgc_client_handler.h"

namespace kemo {

class MarketRecorder;

class MarketFeed final : public CgcClientHandler {
  public:
    explicit MarketFeed(MarketRecorder& recorder) : recorder_(recorder) {}
    void on_message(const IResponse& message) override;

  private:
    MarketRecorder& recorder_;
};

}  // namespace kemo
