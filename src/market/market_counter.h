#pragma once
// The counting step on the receive path: takes each notice once and keeps it for the
// next batched write. It allocates nothing but the copies of two short texts, takes one
// uncontended lock and stays under a microsecond a notice (bench/market).
//
// Once means: by GlobalID, and a re-publication (the same TypeID, FromCity, ToCity and
// Message by the same UserID in the same hour) counts with the first publication. A
// notice without a publisher account (UserID 0) is told apart by its GlobalID alone,
// unless it has none. The counter remembers the keys it took in memory (up to a limit,
// then it starts over); the store's own record of counted notices decides for good, also
// across restarts, so forgetting here never counts twice.
//
// Threads: every member may be called from any thread (the dispatch thread counts, the
// writer takes batches).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "market/market_time.h"
#include "market/notice_side.h"
#include "market/recent_keys.h"

namespace kemo {

struct InformationRecord;

// What is kept of a counted notice until it is written.
struct CountedNotice {
    std::int32_t global_id = 0;
    std::int32_t user_id = 0;
    std::int32_t type_id = 0;
    MarketHour hour = 0;
    std::uint64_t digest = 0;
    NoticeOrigin origin = NoticeOrigin::live;
    std::string from_city, to_city;  // as received
};

// Whether a notice is told apart by its text (see above).
constexpr bool keyed_by_text(std::int32_t global_id, std::int32_t user_id) {
    return user_id != 0 || global_id == 0;
}

struct MarketCounterLimits {
    // Days kept before the current one; older notices are not counted.
    int kept_days = 30;
    // Notices waiting for the writer; beyond, new ones are dropped (and counted as such).
    std::size_t max_pending = 100'000;
    // GlobalIDs, and text keys, remembered in memory before that memory starts over
    // (1 MiB each).
    std::size_t remembered = 65'536;
};

class MarketCounter {
  public:
    enum class Result { taken, duplicate, out_of_range, full };

    explicit MarketCounter(MarketHour current_hour, MarketCounterLimits limits = {});

    // Counts one notice received now. The hour is its SendTime's; a notice without a
    // readable SendTime counts in the current hour. A notice more than a day ahead of
    // the current hour, or older than the kept days, is not counted.
    // `waiting`, when given, receives the number of notices waiting after this one was
    // taken (unchanged otherwise).
    Result count(const InformationRecord& record, NoticeOrigin origin,
                 std::size_t* waiting = nullptr);

    // Moves the waiting notices into `batch` (emptied first).
    void take(std::vector<CountedNotice>& batch);
    std::size_t pending() const { return pending_size_.load(std::memory_order_relaxed); }
    std::uint64_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

    // The hour the counter calls now; the writer keeps it current.
    void set_current_hour(MarketHour hour) { current_hour_.store(hour, std::memory_order_relaxed); }
    MarketHour current_hour() const { return current_hour_.load(std::memory_order_relaxed); }

    // The first hour of the kept days at `current`.
    static MarketHour first_kept_hour(MarketHour current, int kept_days);

  private:
    const MarketCounterLimits limits_;
    std::atomic<MarketHour> current_hour_;
    std::atomic<std::uint64_t> dropped_{0};
    std::atomic<std::size_t> pending_size_{0};

    mutable std::mutex mutex_;
    std::vector<CountedNotice> pending_;
    RecentKeys seen_ids_;
    RecentKeys seen_texts_;
};

}  // namespace kemo
