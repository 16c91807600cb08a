/*
 * Keeps one QBasicTimer per window timer number and turns Qt's timer events into calls of the
 * single tick function. Qt's own timer ids differ from the window's numbers, so timerEvent
 * searches the map for the entry that fired.
 */
#include "ui/framework/qt_window_timers.h"

#include <QTimerEvent>
#include <algorithm>

namespace kemo {

QtWindowTimers::QtWindowTimers(QObject* parent) : QObject(parent) {}

QtWindowTimers::~QtWindowTimers() = default;

void QtWindowTimers::set_tick(Tick tick) { tick_ = std::move(tick); }

void QtWindowTimers::start(int id, int period_ms) {
    // Finds or creates the entry; starting a QBasicTimer that already runs stops its former timer
    // first. A negative period becomes 0.
    Entry& entry = timers_[id];
    entry.period_ms = std::max(period_ms, 0);
    entry.timer.start(entry.period_ms, Qt::PreciseTimer, this);
}

void QtWindowTimers::stop(int id) {
    auto it = timers_.find(id);
    if (it != timers_.end()) timers_.erase(it);  // QBasicTimer stops when it goes
}

bool QtWindowTimers::running(int id) const {
    auto it = timers_.find(id);
    return it != timers_.end() && it->second.timer.isActive();
}

int QtWindowTimers::period(int id) const {
    return running(id) ? timers_.find(id)->second.period_ms : -1;
}

void QtWindowTimers::timerEvent(QTimerEvent* event) {
    for (const auto& [id, entry] : timers_) {
        if (entry.timer.timerId() == event->timerId()) {
            // The tick may stop or restart this very timer: look it up by number only.
            const int fired = id;
            if (tick_) tick_(fired);
            // Leave without touching the loop again: the tick may have erased the entry it stands
            // on.
            return;
        }
    }
    QObject::timerEvent(event);
}

}  // namespace kemo
