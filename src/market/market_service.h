#pragma once
// The market view's counting for a running client, in one object: the market file beside
// the main database, the recorder and its writer thread, and the handler that counts what
// the client receives. The file is opened on a thread of its own ("kemo-market-open"),
// so its key derivation adds nothing to the start-up on the user-interface thread; the
// handler is registered once the file is open. A file that cannot be opened at all
// leaves the market off; the client works on without it.
//
// Built after the client object and the main database, destroyed before them: the
// destructor waits for the opening, removes the handler (waiting for a message being
// handled), then writes what still waits and closes the file.

#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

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

    // Waits until the file is open (or could not be opened); any thread may wait.
    void wait_until_open() const { opened_.wait(); }

    // After wait_until_open(): whether notices are being counted, how the file opened,
    // the figures (queries may run on any thread) and the recorder (none when off).
    bool counting() const;
    const EncryptedOpenOutcome& outcome() const;
    MarketStore& store() { return store_; }
    MarketRecorder* recorder();

  private:
    void open(std::filesystem::path file, std::string passphrase, MarketRecorderOptions options);

    IClient& client_;
    MarketStore store_;
    EncryptedOpenOutcome outcome_;
    std::unique_ptr<MarketRecorder> recorder_;
    std::unique_ptr<MarketFeed> feed_;
    std::promise<void> open_done_;
    std::shared_future<void> opened_;
    std::jthread opener_;
};

}  // namespace kemo
