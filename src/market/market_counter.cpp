/*
 * Decides whether a received notice counts and queues the accepted ones until they are taken as a
 * batch. count settles the hour and the keys first, then, under the mutex, checks both key
 * memories and the queue limit before it changes either. The atomics let the hour, the queue size
 * and the drop count be read without the lock.
 */
#include "market/market_counter.h"

#include "info/information_record.h"
#include "market/notice_digest.h"

namespace kemo {
namespace {

std::uint64_t text_key(std::int32_t user_id, std::uint64_t digest, MarketHour hour) {
    // User and hour are mixed in so that the same text from another user, or in another hour, gets
    // a different key.
    std::uint64_t h = digest ^ (static_cast<std::uint32_t>(user_id) * 0x9E3779B97F4A7C15ull);
    h ^= static_cast<std::uint64_t>(hour) * 0xC2B2AE3D27D4EB4Full;
    return h ^ (h >> 31);
}

}  // namespace

MarketCounter::MarketCounter(MarketHour current_hour, MarketCounterLimits limits)
    : limits_(limits),
      current_hour_(current_hour),
      seen_ids_(limits.remembered),
      seen_texts_(limits.remembered) {}

MarketHour MarketCounter::first_kept_hour(MarketHour current, int kept_days) {
    return first_hour_of_day(day_of_hour(current) - kept_days);
}

MarketCounter::Result MarketCounter::count(const InformationRecord& r, NoticeOrigin origin,
                                           std::size_t* waiting) {
    const MarketHour now = current_hour();
    const MarketHour hour = hour_of_send_time(r.SendTime, now).value_or(now);
    if (hour > now + kHoursPerDay || hour < first_kept_hour(now, limits_.kept_days)) {
        return Result::out_of_range;
    }
    const bool by_text = keyed_by_text(r.GlobalID, r.UserID);
    // The digest reads the whole message: outside the lock.
    const std::uint64_t digest = by_text ? notice_digest(r) : 0;
    const std::uint64_t key = by_text ? text_key(r.UserID, digest, hour) : 0;

    std::lock_guard lock(mutex_);
    const auto id = static_cast<std::uint64_t>(static_cast<std::uint32_t>(r.GlobalID));
    // A GlobalID of 0 is neither looked up nor stored; otherwise all notices without one would
    // count as duplicates of the first.
    if (r.GlobalID != 0 && seen_ids_.contains(id)) return Result::duplicate;
    if (by_text && seen_texts_.contains(key)) return Result::duplicate;
    // Tested before the keys are inserted, so a dropped notice is not remembered and can still be
    // taken if it arrives again.
    if (pending_.size() >= limits_.max_pending) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return Result::full;
    }
    if (r.GlobalID != 0) seen_ids_.insert(id);
    if (by_text) seen_texts_.insert(key);
    pending_.push_back(
        CountedNotice{r.GlobalID, r.UserID, r.TypeID, hour, digest, origin, r.FromCity, r.ToCity});
    pending_size_.store(pending_.size(), std::memory_order_relaxed);
    if (waiting != nullptr) *waiting = pending_.size();
    return Result::taken;
}

void MarketCounter::take(std::vector<CountedNotice>& batch) {
    batch.clear();
    std::lock_guard lock(mutex_);
    // The swap hands the emptied batch's storage to the queue for reuse and keeps the lock short.
    pending_.swap(batch);
    pending_size_.store(0, std::memory_order_relaxed);
}

}  // namespace kemo
