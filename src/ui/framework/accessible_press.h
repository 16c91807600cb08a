#pragma once
// The actions our accessible interfaces offer (press, toggle, close) run from the event
// loop, as a click by Qt's own buttons does: a screen reader's call returns at once, even
// when the click opens a modal window that stays open until the person closes it.

#include <QObject>
#include <functional>

namespace kemo {

// Runs `action` once control is back in the event loop, unless `receiver` is gone by then.
void press_later(QObject* receiver, std::function<void()> action);

}  // namespace kemo
