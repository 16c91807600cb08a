#pragma once
// Repaints of a widget paced to the screen's frames. Qt merges the updates of one pass of
// the event loop, but a stream of live rows arrives over many passes, and each pass would
// paint again: far more paints than the screen shows. A repaint asked for less than one
// frame after the last paint waits for the next frame on one single-shot timer; the rows
// that arrive meanwhile share that paint. A request after a quiet frame repaints at once,
// and nothing runs while nothing arrives.

#include <cstdint>
#include <functional>

#include "ui/framework/window_timers.h"

namespace kemo {

class FramePacer {
  public:
    // Microseconds on a steady clock.
    using Clock = std::function<std::int64_t()>;

    static constexpr std::int64_t kDefaultFrameUs = 16'667;  // 60 Hz
    static constexpr int kFrameTimer = 1;

    // `update` asks the widget for a paint in a later pass (QWidget::update); `paint_now`
    // paints it at once (QWidget::repaint), for the frame timer: the frame is due, and a
    // posted update would wait behind the rows still arriving. `timers` holds the frame
    // timer, number kFrameTimer.
    FramePacer(WindowTimers& timers, Clock clock, std::function<void()> update,
               std::function<void()> paint_now);
    FramePacer(const FramePacer&) = delete;
    FramePacer& operator=(const FramePacer&) = delete;

    // The screen's refresh interval; a rate of 0 or less keeps 60 Hz.
    void set_refresh_rate(double hz);
    std::int64_t frame_us() const { return frame_us_; }

    // Something changed that the next paint must show.
    void request();
    // A paint began; `whole` when it covered the whole widget (and so showed every change).
    void painted(bool whole);
    // A repaint waits for the next frame.
    bool waiting() const { return waiting_; }

    // The steady clock in microseconds.
    static std::int64_t steady_now_us();

  private:
    void frame_due();

    WindowTimers& timers_;
    Clock clock_;
    std::function<void()> update_;
    std::function<void()> paint_now_;
    std::int64_t frame_us_ = kDefaultFrameUs;
    std::int64_t last_paint_us_ = 0;
    bool has_painted_ = false;
    bool waiting_ = false;
};

}  // namespace kemo
