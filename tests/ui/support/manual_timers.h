#pragma once
// Window timers a test runs by hand: what each window's timers are doing is kept in a
// log that outlives the window, and fire() delivers one expiry as the clock would.
// Several timer objects of one window (the window's own and those of parts attached to
// it) may share a log: each expiry goes to the object that started that timer.
#include <map>
#include <memory>
#include <utility>

#include "ui/framework/window_timers.h"

namespace kemo::test {

struct TimerLog {
    std::map<int, int> running;               // number -> period
    WindowTimers::Tick tick;                  // the tick set last
    std::map<int, WindowTimers::Tick> ticks;  // number -> the tick of the object that started it
};

class ManualTimers : public WindowTimers {
  public:
    explicit ManualTimers(std::shared_ptr<TimerLog> log) : log_(std::move(log)) {}
    void set_tick(Tick tick) override {
        tick_ = tick;
        log_->tick = std::move(tick);
    }
    void start(int id, int period_ms) override {
        log_->running[id] = period_ms;
        log_->ticks[id] = tick_;
    }
    void stop(int id) override {
        log_->running.erase(id);
        log_->ticks.erase(id);
    }
    bool running(int id) const override { return log_->running.count(id) > 0; }
    int period(int id) const override {
        auto it = log_->running.find(id);
        return it == log_->running.end() ? -1 : it->second;
    }

  private:
    std::shared_ptr<TimerLog> log_;
    Tick tick_;
};

// One expiry of a running timer; false when it is not running.
inline bool fire(TimerLog& log, int id) {
    if (log.running.count(id) == 0) return false;
    auto own = log.ticks.find(id);
    // A copy: the tick may stop its timer, or close the window that owns it.
    WindowTimers::Tick tick = own != log.ticks.end() && own->second ? own->second : log.tick;
    if (!tick) return false;
    tick(id);
    return true;
}

}  // namespace kemo::test
