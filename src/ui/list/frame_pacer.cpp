#include "ui/list/frame_pacer.h"

#include <chrono>
#include <cmath>
#include <utility>

namespace kemo {

FramePacer::FramePacer(WindowTimers& timers, Clock clock, std::function<void()> update,
                       std::function<void()> paint_now)
    : timers_(timers),
      clock_(std::move(clock)),
      update_(std::move(update)),
      paint_now_(std::move(paint_now)) {
    timers_.set_tick([this](int id) {
        if (id == kFrameTimer) frame_due();
    });
}

std::int64_t FramePacer::steady_now_us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void FramePacer::set_refresh_rate(double hz) {
    frame_us_ = hz > 0 ? std::llround(1'000'000.0 / hz) : kDefaultFrameUs;
}

void FramePacer::request() {
    if (waiting_) return;  // the frame's paint shows this change too
    const std::int64_t now = clock_();
    const std::int64_t since = now - last_paint_us_;
    if (!has_painted_ || since >= frame_us_) {
        update_();
        return;
    }
    // Whole milliseconds, rounded up: the paint never comes before the frame is over.
    const std::int64_t wait_us = frame_us_ - since;
    waiting_ = true;
    timers_.start(kFrameTimer, static_cast<int>((wait_us + 999) / 1000));
}

void FramePacer::painted(bool whole) {
    last_paint_us_ = clock_();
    has_painted_ = true;
    if (whole && waiting_) {
        // Another update painted everything already: the frame timer has nothing to do.
        waiting_ = false;
        timers_.stop(kFrameTimer);
    }
}

void FramePacer::frame_due() {
    timers_.stop(kFrameTimer);
    if (!waiting_) return;
    waiting_ = false;
    paint_now_();
}

}  // namespace kemo
