#include "receive_queue.h"

#include <algorithm>

namespace kemo {

ReceiveQueue::ReceiveQueue(std::size_t capacity) : slots_(std::max<std::size_t>(capacity, 1)) {}

bool ReceiveQueue::push(ConnectionId connection, std::string text) {
    std::unique_lock lock(mutex_);
    if (count_ == slots_.size()) {
        ++waiting_writers_;
        not_full_.wait(
            lock, [&] { return stopped_ || connection <= released_ || count_ < slots_.size(); });
        --waiting_writers_;
    }
    if (stopped_ || count_ == slots_.size()) return false;
    // The slots are allocated once; a text moves in without allocating.
    slots_[(head_ + count_) % slots_.size()] = Item{connection, std::move(text)};
    ++count_;
    lock.unlock();
    not_empty_.notify_one();
    return true;
}

bool ReceiveQueue::pop(Item& item) {
    std::unique_lock lock(mutex_);
    not_empty_.wait(lock, [&] { return stopped_ || count_ > 0; });
    if (stopped_) return false;
    item = std::move(slots_[head_]);
    head_ = (head_ + 1) % slots_.size();
    --count_;
    lock.unlock();
    not_full_.notify_all();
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

std::size_t ReceiveQueue::size() const {
    std::lock_guard lock(mutex_);
    return count_;
}

std::size_t ReceiveQueue::waiting_writers() const {
    std::lock_guard lock(mutex_);
    return waiting_writers_;
}

}  // namespace kemo
