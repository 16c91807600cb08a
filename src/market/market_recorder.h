#pragma once
// Counting on the receive path, writing in batches off it.
//
// count() runs on the caller's thread (the client's dispatch thread) and only does the
// counting step of MarketCounter. A writer thread of its own ("kemo-market") sleeps while
// nothing waits and writes the waiting notices to the store `flush_interval` after the
// first of them was counted, or as soon as `flush_batch` of them wait, in one transaction, then
// prunes the store (kept days, size bound); the user-interface thread never counts or writes.
// flush() writes at once from the calling thread and returns when everything counted before it is
// in the store.
//
// Threads: count, merge_history and flush may be called from any thread. The destructor
// stops the writer and writes what is still waiting.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <span>
#include <stop_token>
#include <thread>
#include <vector>

#include "info/information_record.h"
#include "market/market_counter.h"
#include "market/market_store.h"

namespace kemo {

struct MarketRecorderOptions {
    std::chrono::milliseconds flush_interval{5000};
    // Waiting notices that wake the writer before the interval is over.
    std::size_t flush_batch = 2000;
    MarketCounterLimits limits;
};

class MarketRecorder {
  public:
    // The current hour; the local clock unless a test gives its own.
    using HourClock = std::function<MarketHour()>;

    MarketRecorder(MarketStore& store, MarketRecorderOptions options = {},
                   HourClock clock = local_market_hour_now);
    ~MarketRecorder();
    MarketRecorder(const MarketRecorder&) = delete;
    MarketRecorder& operator=(const MarketRecorder&) = delete;

    // The counting step for one received notice (see MarketCounter).
    MarketCounter::Result count(const InformationRecord& record, NoticeOrigin origin);

    // Counts notices read from the server's history pages and writes them at once.
    // Notices counted before (live or from another page) are not counted again. Returns
    // how many were new to the store.
    int merge_history(std::span<const InformationRecord> records);

    // Writes the waiting notices now; returns how many were new to the store.
    int flush();

    const MarketCounter& counter() const { return counter_; }
    // Batches the store refused (a full disk, say); their notices are lost.
    std::uint64_t failed_writes() const;

  private:
    void run(std::stop_token stop);
    int write_pending();

    MarketStore& store_;
    const MarketRecorderOptions options_;
    const HourClock clock_;
    MarketCounter counter_;

    mutable std::mutex write_mutex_;  // held while a batch is taken and written
    std::vector<CountedNotice> batch_;
    std::uint64_t failed_writes_ = 0;

    std::mutex wake_mutex_;
    std::condition_variable_any wake_;
    bool wake_requested_ = false;
    bool batch_begun_ = false;  // a notice waits for the writer
    std::jthread writer_;
};

}  // namespace kemo
