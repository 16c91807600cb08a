#pragma once
// Numbered timers of a window: a window starts its timer 112 with a period, stops it, and
// starting a running timer again restarts it with the new period. Windows take them through
// this interface, so a test can fire each expiry itself instead of waiting for the clock.

#include <functional>

namespace kemo {

class WindowTimers {
  public:
    using Tick = std::function<void(int id)>;

    virtual ~WindowTimers() = default;

    // What runs at every expiry, with the timer's number (set once, by the window).
    virtual void set_tick(Tick tick) = 0;
    // Starts timer `id` to expire every `period_ms`, or restarts it with that period.
    virtual void start(int id, int period_ms) = 0;
    // Stops timer `id`; nothing happens when it is not running.
    virtual void stop(int id) = 0;
    virtual bool running(int id) const = 0;
    // The period of a running timer; -1 when it is not running.
    virtual int period(int id) const = 0;
};

}  // namespace kemo
