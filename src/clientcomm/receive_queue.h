#pragma once
// The deciphered texts on their way from a connection's receive thread to the dispatcher.
// The queue holds a fixed number of texts: when it is full the receive thread waits for
// room and so stops reading the socket, and a server that sends faster than the handlers
// keep up is held back by TCP instead of growing the client's memory.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace kemo {

class ReceiveQueue {
  public:
    using ConnectionId = std::uint64_t;

    // About a second of a busy server's live notices; a few hundred KiB at most.
    static constexpr std::size_t kCapacity = 1024;

    struct Item {
        ConnectionId connection = 0;
        std::string text;
    };

    explicit ReceiveQueue(std::size_t capacity = kCapacity);
    ReceiveQueue(const ReceiveQueue&) = delete;
    ReceiveQueue& operator=(const ReceiveQueue&) = delete;

    // Receive thread: queues `text`, waiting while the queue is full. Returns false, and
    // the text is dropped, when the queue was stopped or `connection` released while it
    // waited.
    bool push(ConnectionId connection, std::string text);
    // Dispatcher: waits for the oldest text and takes it; false once stopped.
    bool pop(Item& item);
    // The owner is closing `connection`: a receive thread of it, or of an older one, that
    // waits for room gives up, so that closing never waits for the dispatcher.
    void release(ConnectionId connection);
    // Ends every wait for good: push and pop return false from now on.
    void stop();

    std::size_t size() const;
    std::size_t capacity() const { return slots_.size(); }
    // Receive threads waiting for room.
    std::size_t waiting_writers() const;

  private:
    mutable std::mutex mutex_;
    std::condition_variable not_full_;
    std::condition_variable not_empty_;
    std::vector<Item> slots_;  // a ring: `count_` items from `head_`
    std::size_t head_ = 0;
    std::size_t count_ = 0;
    std::size_t waiting_writers_ = 0;
    ConnectionId released_ = 0;  // this connection and older ones wait no more
    bool stopped_ = false;
};

}  // namespace kemo
