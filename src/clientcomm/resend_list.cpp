/*
 * Holds the entries in a map ordered by key, under one mutex that every method takes. Entries come
 * in through add and leave through remove, clear or run_due, which also counts them down and
 * restamps them. A copy is a snapshot that later changes do not touch.
 */
#include "resend_list.h"

namespace kemo {

void ResendList::add(const ResendEntry& entry) {
    std::lock_guard lock(mutex_);
    // The map finds only keys, so a repeat under a new key needs this scan.
    for (const auto& [key, existing] : entries_) {
        if (existing.message == entry.message && existing.send_to_city == entry.send_to_city)
            return;
    }
    entries_.emplace(entry.key, entry);  // an existing key keeps its entry
}

void ResendList::remove(std::int32_t key) {
    std::lock_guard lock(mutex_);
    entries_.erase(key);
}

void ResendList::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

std::size_t ResendList::count() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

std::vector<ResendEntry> ResendList::copy() const {
    std::lock_guard lock(mutex_);
    std::vector<ResendEntry> all;
    all.reserve(entries_.size());
    for (const auto& [key, entry] : entries_) all.push_back(entry);
    return all;
}

void ResendList::run_due(std::uint32_t now, const std::function<void(const ResendEntry&)>& resend) {
    std::lock_guard lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end();) {
        ResendEntry& entry = it->second;
        // Unsigned subtraction survives the wrap of the tick count: from 0xFFFFFFF0 to 0x10 gives
        // 32 ms.
        const std::uint32_t elapsed = now - entry.last_time;
        const auto minutes = static_cast<std::int32_t>((elapsed % 3600000u) / 60000u);
        if (entry.interval > minutes) {
            ++it;
            continue;
        }
        // Called with the mutex held, which is not recursive: `resend` must not call back into
        // this list. If it throws, this entry keeps its count and time.
        resend(entry);
        --entry.remaining;
        entry.last_time = now;
        it = entry.remaining == 0 ? entries_.erase(it) : std::next(it);
    }
}

}  // namespace kemo
