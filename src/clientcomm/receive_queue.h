#pragma once
// The deciphered texts on their way from a connection's receive thread to the dispatcher.
// The queue holds a fixed number of texts: when it is full the receive thread waits for
// room and so stops reading the socket, and a server that sends faster than the handlers
// keep up is held back by TCP instead of growing the client's memory.
//
// The slots are allocated once and their strings keep their storage: a text is swapped
// into its slot, and the receive thread gets the slot's previous storage back for the
// next decipher. The dispatcher takes every queued text under one lock and reads them in
// place; neither side allocates or copies a text, and neither wakes the other unless it
// sleeps.

#include <atomic>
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

    // Receive thread: queues `text`, waiting while the queue is full; `text` is left
    // holding storage to reuse. Returns false, and the text is dropped, when the queue
    // was stopped or `connection` released while it waited. With `more_follow` a sleeping
    // dispatcher is woken only once a batch is queued, or by flush().
    bool push(ConnectionId connection, std::string& text, bool more_follow = false);
    bool push(ConnectionId connection, std::string&& text) { return push(connection, text); }
    // Receive thread, before it waits for the socket: wakes the dispatcher for what
    // was pushed with `more_follow`.
    void flush();

    // Dispatcher: waits for texts and takes all that are queued; returns how many (0 once
    // stopped). Read them in order with next(), exactly that many times.
    std::size_t take();
    // Dispatcher: the oldest taken text, which leaves the queue now. It stays valid until
    // the next call of next(), take() or pop(); the slot of the text before it is free.
    const Item& next();
    // Dispatcher, one text at a time: waits for the oldest text and moves it to `item`;
    // false once stopped.
    bool pop(Item& item);

    // The owner is closing `connection`: a receive thread of it, or of an older one, that
    // waits for room gives up, so that closing never waits for the dispatcher.
    void release(ConnectionId connection);
    // Ends every wait for good: push, take and pop give nothing from now on.
    void stop();

    // Texts queued and not yet handed to the dispatcher by next() or pop().
    std::size_t size() const { return written_.load() - started_.load(); }
    std::size_t capacity() const { return capacity_; }
    // Receive threads waiting for room.
    std::size_t waiting_writers() const { return waiting_writers_.load(); }

  private:
    static constexpr std::size_t kKeptStorage = 4096;

    // Dispatcher: counts the oldest text out and wakes a waiting writer once there is
    // room enough to be worth a wake-up.
    std::size_t advance(std::size_t wake_room);

    const std::size_t capacity_;
    // Room a waiting writer is woken for: one wake-up per many texts while the
    // dispatcher is the slower side.
    const std::size_t wake_room_;
    // Texts that wake a sleeping dispatcher while more follow at once: a wake-up costs
    // about as much as handling a notice.
    const std::size_t wake_batch_;
    mutable std::mutex mutex_;
    std::condition_variable not_full_;
    std::condition_variable not_empty_;
    // One slot more than the capacity: the text the dispatcher handles keeps its slot.
    std::vector<Item> slots_;
    // Texts ever queued (written under the lock) and ever handed to the dispatcher
    // (written by the dispatcher alone); the text number n lives in slot n % slots.
    std::atomic<std::uint64_t> written_{0};
    std::atomic<std::uint64_t> started_{0};
    std::atomic<std::size_t> waiting_writers_{0};
    bool reader_waiting_ = false;
    ConnectionId released_ = 0;  // this connection and older ones wait no more
    bool stopped_ = false;
};

}  // namespace kemo
