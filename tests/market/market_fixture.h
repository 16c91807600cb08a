#pragma once
// A market file in a temporary folder with a recorder whose writer waits for the test
// (flush() writes), and a clock the test sets.

#include <chrono>
#include <memory>

#include "db_test_support.h"
#include "market/market_recorder.h"
#include "market/market_store.h"
#include "market_test_support.h"

namespace kemo::test {

class MarketFixture {
  public:
    explicit MarketFixture(MarketStoreOptions store_options = {},
                           MarketRecorderOptions recorder_options = manual_writes())
        : store_options_(store_options), recorder_options_(recorder_options) {
        reopen();
    }

    // Writes only when the test says so (or a huge batch waits).
    static MarketRecorderOptions manual_writes() {
        MarketRecorderOptions o;
        o.flush_interval = std::chrono::hours(1);
        o.flush_batch = 1'000'000;
        return o;
    }

    std::filesystem::path file() const { return folder_ / std::string(MarketStore::kFileName); }

    // Closes everything (writing what waits) and opens the file again: a restart.
    void reopen() {
        recorder_.reset();
        store_ = std::make_unique<MarketStore>(store_options_);
        outcome_ = store_->open(file(), kPassphrase);
        recorder_ = std::make_unique<MarketRecorder>(*store_, recorder_options_,
                                                     [this] { return clock_(); });
    }

    // Moves the clock; the writer's next pass tells the counter.
    void set_hour(MarketHour hour) {
        clock_.set(hour);
        recorder_->flush();
    }

    MarketStore& store() { return *store_; }
    MarketRecorder& recorder() { return *recorder_; }
    ManualHourClock& clock() { return clock_; }
    const EncryptedOpenOutcome& outcome() const { return outcome_; }
    TempFolder& folder() { return folder_; }

  private:
    TempFolder folder_;
    ManualHourClock clock_;
    MarketStoreOptions store_options_;
    MarketRecorderOptions recorder_options_;
    EncryptedOpenOutcome outcome_;
    std::unique_ptr<MarketStore> store_;
    std::unique_ptr<MarketRecorder> recorder_;
};

}  // namespace kemo::test
