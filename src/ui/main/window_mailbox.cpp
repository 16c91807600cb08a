/*
 * Hands events from one thread to another through a locked queue, counting those marked as rows so
 * that a put beyond the limit drops the oldest of them; the taker has to call take until it
 * returns nullptr, because a later put asks for a wake-up only after that.
 */
#include "ui/main/window_mailbox.h"

#include <algorithm>

namespace kemo {

WindowMailbox::WindowMailbox(std::size_t max_rows)
    : max_rows_(std::max<std::size_t>(1, max_rows)) {}

bool WindowMailbox::put(std::unique_ptr<AppEvent> event, bool row) {
    std::lock_guard lock(mutex_);
    items_.push_back({std::move(event), row});
    if (row && ++rows_ > max_rows_) drop_oldest_row();
    if (awake_) return false;
    awake_ = true;
    return true;
}

void WindowMailbox::drop_oldest_row() {
    const auto it = std::find_if(items_.begin(), items_.end(), [](const Item& i) { return i.row; });
    if (it == items_.end()) return;
    items_.erase(it);
    --rows_;
    ++dropped_;
}

std::unique_ptr<AppEvent> WindowMailbox::take() {
    std::lock_guard lock(mutex_);
    if (items_.empty()) {
        // Cleared under the lock that saw the queue empty, so no put can fall in between and go
        // unannounced.
        awake_ = false;
        return nullptr;
    }
    Item item = std::move(items_.front());
    items_.pop_front();
    if (item.row) --rows_;
    return std::move(item.event);
}

std::size_t WindowMailbox::waiting_rows() const {
    std::lock_guard lock(mutex_);
    return rows_;
}

std::size_t WindowMailbox::dropped_rows() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

}  // namespace kemo
