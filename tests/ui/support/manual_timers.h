#pragma once
// Window timers a test runs by hand: what each window's timers are doing is kept in a
// log that outlives the window, and fire() delivers one expiry as the clock would.
#include <map>
#include <memory>
#include <utility>

#include "ui/framework/window_timers.h"

namespace kemo::test {

struct TimerLog {
    std::map<int, int> running;  // number -> period
    WindowTimers::Tick tick;
};

class ManualTimers : public WindowTimers {
  public:
    explicit ManualTimers(std::shared_ptr<TimerLog> log) : log_(std::move(log)) {}
    void set_tick(Tick tick) override { log_->tick = std::move(tick); }
    void start(int id, int period_ms) override { log_->running[id] = period_ms; }
    void stop(int id) override { log_->running.erase(id); }
    bool running(int id) const override { return log_->running.count(id) > 0; }
    int period(int id) const override {
        auto it = log_->running.find(id);
        return it == log_->running.end() ? -1 : it->second;
    }

  private:
    std::shared_ptr<TimerLog> log_;
};

// One expiry of a running timer; false when it is not running.
inline bool fire(TimerLog& log, int id) {
    if (log.running.count(id) == 0 || !log.tick) return false;
    log.tick(id);
    return true;
}

}  // namespace kemo::test
