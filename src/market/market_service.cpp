#include "market/market_service.h"

#include "clientcomm/i_client.h"

namespace kemo {

MarketService::MarketService(IClient& client, const std::filesystem::path& main_database,
                             std::string_view passphrase, MarketStoreOptions store_options,
                             MarketRecorderOptions recorder_options)
    : client_(client), store_(store_options) {
    outcome_ = store_.open(MarketStore::path_beside(main_database), passphrase);
    if (!outcome_.opened) return;
    recorder_ = std::make_unique<MarketRecorder>(store_, recorder_options);
    feed_ = std::make_unique<MarketFeed>(*recorder_);
    client_.add_handler(feed_.get());
}

MarketService::~MarketService() {
    if (feed_) client_.remove_handler(feed_.get());
    feed_.reset();
    recorder_.reset();
    store_.close();
}

}  // namespace kemo
