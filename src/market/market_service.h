#pragma once
// The market view's counting for a running client, in one object: the market file beside
// the main database, the recorder and its writer thread, and the handler that counts what
// the client receives. A file that cannot be opened at all leaves the market off; the
// client works on without it.
//
// Built after the client object and the main database, destroyed before them: the
// destructor removes the handler (waiting for a message being handled), then writes what
// still waits and closes the file.

#include <filesystem>
#include <memory>
#include <string_view>

#include "market/market_feed.h"
#include "market/market_recorder.h"
#include "market/market_store.h"

namespace kemo {

class IClient;

class MarketService {
  public:
    MarketService(IClient& client, const std::filesystem::path& main_database,
                  std::string_view passphrase, MarketStoreOptions store_options = {},
                  MarketRecorderOptions recorder_options = {});
    ~MarketService();
    MarketService(const MarketService&) = delete;
    MarketService& operator=(const MarketService&) = delete;

    // Whether notices are being counted (the file opened).
    bool counting() const { return feed_ != nullptr; }
    const EncryptedOpenOutcome& outcome() const { return outcome_; }
    // The figures; queries may run on any thread.
    MarketStore& store() { return store_; }
    // Present while counting.
    MarketRecorder* recorder() { return recorder_.get(); }

  private:
    IClient& client_;
    MarketStore store_;
    EncryptedOpenOutcome outcome_;
    std::unique_ptr<MarketRecorder> recorder_;
    std::unique_ptr<MarketFeed> feed_;
};

}  // namespace kemo
