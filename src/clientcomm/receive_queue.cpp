#include "receive_queue.h"

#include <algorithm>

namespace kemo {

ReceiveQueue::ReceiveQueue(std::size_t capacity)
    : capacity_(std::max<std::size_t>(capacity, 1)),
      wake_room_(std::max<std::size_t>(capacity_ / 8, 1)),
      wake_batch_(std::min<std::size_t>(capacity_, 128)),
      slots_(capacity_ + 1) {}

bool ReceiveQueue::push(ConnectionId connection, std::string& text, bool more_follow) {
    std::unique_lock lock(mutex_);
    const std::uint64_t at = written_.load(std::memory_order_relaxed);
    if (at - started_.load() >= capacity_) {
        // Announced before the room is checked again: the dispatcher reads the flag
        // after counting a text out, so one of the two sees the other.
        ++waiting_writers_;
        not_full_.wait(lock, [&] {
            return stopped_ || connection <= released_ || at - started_.load() < capacity_;
        });
        --waiting_writers_;
    }
    if (stopped_ || at - started_.load() >= capacity_) return false;
    Item& slot = slots_[at % slots_.size()];
    slot.connection = connection;
    slot.text.swap(text);
    written_.store(at + 1, std::memory_order_release);
    // Never held back once the queue is full: the dispatcher must make room.
    if (!reader_waiting_ || (more_follow && at + 1 - started_.load() < wake_batch_)) return true;
    reader_waiting_ = false;
    lock.unlock();
    not_empty_.notify_one();
    return true;
}

void ReceiveQueue::flush() {
    std::unique_lock lock(mutex_);
    if (!reader_waiting_ || written_.load(std::memory_order_relaxed) == started_.load()) return;
    reader_waiting_ = false;
    lock.unlock();
    not_empty_.notify_one();
}

std::size_t ReceiveQueue::take() {
    std::unique_lock lock(mutex_);
    if (waiting_writers_.load() > 0) not_full_.notify_all();
    const std::uint64_t from = started_.load(std::memory_order_relaxed);
    while (!stopped_ && written_.load(std::memory_order_relaxed) == from) {
        reader_waiting_ = true;
        not_empty_.wait(lock);
    }
    reader_waiting_ = false;
    if (stopped_) return 0;
    return static_cast<std::size_t>(written_.load(std::memory_order_relaxed) - from);
}

std::size_t ReceiveQueue::advance(std::size_t wake_room) {
    const std::uint64_t at = started_.load(std::memory_order_relaxed);
    if (at > 0) {
        // The text before is handled. Storage of a notice's size stays for reuse; that of
        // a rare long answer is given back rather than kept in the ring.
        std::string& done = slots_[(at - 1) % slots_.size()].text;
        if (done.capacity() > kKeptStorage) std::string().swap(done);
    }
    started_.store(at + 1);  // the text before `at` is done with: its slot may be reused
    if (waiting_writers_.load() > 0 &&
        capacity_ - (written_.load(std::memory_order_relaxed) - (at + 1)) >= wake_room) {
        { std::lock_guard pass(mutex_); }  // a writer between its check and its wait
        not_full_.notify_all();
    }
    return static_cast<std::size_t>(at % slots_.size());
}

const ReceiveQueue::Item& ReceiveQueue::next() { return slots_[advance(wake_room_)]; }

bool ReceiveQueue::pop(Item& item) {
    std::size_t slot;
    {
        std::unique_lock lock(mutex_);
        while (!stopped_ && written_.load(std::memory_order_relaxed) ==
                                started_.load(std::memory_order_relaxed)) {
            reader_waiting_ = true;
            not_empty_.wait(lock);
        }
        reader_waiting_ = false;
        if (stopped_) return false;
        slot = static_cast<std::size_t>(started_.load(std::memory_order_relaxed) % slots_.size());
        item.connection = slots_[slot].connection;
        item.text.swap(slots_[slot].text);
    }
    advance(1);
    return true;
}

void ReceiveQueue::release(ConnectionId connection) {
    {
        std::lock_guard lock(mutex_);
        released_ = std::max(released_, connection);
    }
    not_full_.notify_all();
}

void ReceiveQueue::stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    not_full_.notify_all();
    not_empty_.notify_all();
}

}  // namespace kemo
