#pragma once
// What the dispatch thread has for the main window, in the order it came, waiting for the
// window to take it. Qt's own event queue has no bound: a server pushing rows faster than
// the window appends them would grow it without end. Here, beyond `max_rows` waiting
// rows the oldest waiting row is dropped (a live list keeps only its newest rows anyway);
// other events are never dropped. The window is woken by one event while it has
// something to take, not by one event per row.

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>

#include "ui/framework/app_event.h"

namespace kemo {

class WindowMailbox {
  public:
    explicit WindowMailbox(std::size_t max_rows);

    // Dispatch thread. True when the window must be woken (it had nothing waiting).
    bool put(std::unique_ptr<AppEvent> event, bool row);
    // Window thread: the oldest waiting event, or nullptr when none is left (the next
    // `put` then wakes the window again).
    std::unique_ptr<AppEvent> take();

    std::size_t waiting_rows() const;
    std::size_t dropped_rows() const;

  private:
    struct Item {
        std::unique_ptr<AppEvent> event;
        bool row;
    };
    void drop_oldest_row();

    const std::size_t max_rows_;
    mutable std::mutex mutex_;
    std::deque<Item> items_;
    std::size_t rows_ = 0;
    std::size_t dropped_ = 0;
    bool awake_ = false;  // a wake-up is on its way or the window is taking
};

}  // namespace kemo
