/*
 * Opens the store on a background thread and, if that succeeds, builds the recorder and the feed
 * and registers the feed with the client. That thread sets the outcome, recorder and feed without
 * a lock; the accessors wait for its future before they read them.
 */
#include "market/market_service.h"

#include <pthread.h>

#include <exception>

#include "clientcomm/i_client.h"

namespace kemo {

MarketService::MarketService(IClient& client, const std::filesystem::path& main_database,
                             std::string_view passphrase, MarketStoreOptions store_options,
                             MarketRecorderOptions recorder_options)
    : client_(client), store_(store_options), opened_(open_done_.get_future().share()) {
    // The passphrase is copied because the thread may still need it after the caller's buffer is
    // gone.
    opener_ = std::jthread(&MarketService::open, this, MarketStore::path_beside(main_database),
                           std::string(passphrase), recorder_options);
}

void MarketService::open(std::filesystem::path file, std::string passphrase,
                         MarketRecorderOptions options) {
    pthread_setname_np(pthread_self(), "kemo-market-open");
    try {
        outcome_ = store_.open(file, passphrase);
        if (outcome_.opened) {
            recorder_ = std::make_unique<MarketRecorder>(store_, options);
            feed_ = std::make_unique<MarketFeed>(*recorder_);
            client_.add_handler(feed_.get());
        }
    } catch (const std::exception&) {
        // The market stays off; the client is not to end for it.
        feed_.reset();
        // After the feed, which holds a reference to it.
        recorder_.reset();
    }
    // Reached after a caught failure too; otherwise the waiting accessors would block.
    open_done_.set_value();
}

MarketService::~MarketService() {
    if (opener_.joinable()) opener_.join();
    if (feed_) client_.remove_handler(feed_.get());
    feed_.reset();
    // The recorder's destructor writes the notices still waiting, so the store has to be open
    // until it is done.
    recorder_.reset();
    store_.close();
}

bool MarketService::counting() const {
    wait_until_open();
    return feed_ != nullptr;
}

const EncryptedOpenOutcome& MarketService::outcome() const {
    wait_until_open();
    return outcome_;
}

MarketRecorder* MarketService::recorder() {
    wait_until_open();
    return recorder_.get();
}

}  // namespace kemo
