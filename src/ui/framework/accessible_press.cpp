#include "ui/framework/accessible_press.h"

#include <QMetaObject>
#include <utility>

namespace kemo {

void press_later(QObject* receiver, std::function<void()> action) {
    if (receiver == nullptr || !action) return;
    // A queued call dies with its receiver: no press reaches a deleted control.
    QMetaObject::invokeMethod(
        receiver, [action = std::move(action)] { action(); }, Qt::QueuedConnection);
}

}  // namespace kemo
