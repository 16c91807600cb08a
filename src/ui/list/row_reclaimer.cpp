/*
 * Releases discarded rows on a worker thread that shares a queue, a state and a count of work in
 * progress with its callers, under one mutex. Arrays enter at the back and leave at the front; an
 * array interrupted by a stop returns to the front, and the destructor releases it with the others
 * after the join.
 */
#include "ui/list/row_reclaimer.h"

#include <pthread.h>

#include "ui/list/message_element.h"

namespace kemo {

RowReclaimer::RowReclaimer(std::chrono::milliseconds pause) : pause_(pause) {
    // Set before the thread starts, because run() returns as soon as it sees another state.
    state_ = kRunning;
    thread_ = std::thread([this] { run(); });
    pthread_setname_np(thread_.native_handle(), kThreadName);
}

RowReclaimer::~RowReclaimer() {
    {
        std::lock_guard lock(mutex_);
        state_ = kStopping;
    }
    wake_.notify_all();
    // Joined with the mutex free, since run() needs it to wake and see the new state.
    thread_.join();
    // What the thread did not get to is released here rather than leaked.
    std::deque<std::vector<CMessageElementUI*>> rest;
    {
        std::lock_guard lock(mutex_);
        rest.swap(queue_);
        state_ = kStopped;
    }
    for (auto& rows : rest) {
        for (CMessageElementUI* row : rows) CMessageElementUI::release(row);
    }
}

void RowReclaimer::discard(std::vector<CMessageElementUI*> rows) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(rows));
    }
    wake_.notify_one();
}

std::size_t RowReclaimer::pending() const {
    std::lock_guard lock(mutex_);
    // The array in work has left the queue, so working_ keeps it counted.
    return queue_.size() + working_;
}

RowReclaimer::State RowReclaimer::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

void RowReclaimer::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // Nothing to do: sleep, without a timeout, until rows are queued or the owner stops.
        wake_.wait(lock, [this] { return state_ != kRunning || !queue_.empty(); });
        // A stop wins over queued arrays, which stay for the destructor.
        if (state_ != kRunning) return;
        std::vector<CMessageElementUI*> rows = std::move(queue_.front());
        queue_.pop_front();
        ++working_;
        std::size_t next = 0;
        bool first = true;
        for (; next < rows.size() && state_ == kRunning; ++next) {
            CMessageElementUI* row = rows[next];
            if (row == nullptr) continue;
            // Null slots cause no pause: {a, null, b} waits once, before b.
            if (!first) {
                wake_.wait_for(lock, pause_, [this] { return state_ != kRunning; });
                if (state_ != kRunning) break;
            }
            first = false;
            // Unlocked so that discard() and pending() need not wait while a row is destroyed.
            lock.unlock();
            CMessageElementUI::release(row);
            lock.lock();
        }
        // A stop in the pause before index 2 leaves next at 2; the two released rows are cut off
        // so they are not released twice.
        if (next < rows.size()) {
            // Stopped half-way: the rest goes back for the destructor.
            rows.erase(rows.begin(), rows.begin() + std::ptrdiff_t(next));
            queue_.push_front(std::move(rows));
        }
        --working_;
    }
}

}  // namespace kemo
