#include "ui/framework/app_event.h"

#include <QCoreApplication>

namespace kemo {

QEvent::Type AppEvent::type() {
    static const QEvent::Type registered = static_cast<QEvent::Type>(QEvent::registerEventType());
    return registered;
}

AppEvent::AppEvent(int code, std::intptr_t value) : QEvent(type()), code_(code), value_(value) {}

void post_app_event_object(QObject* target, AppEvent* event) {
    if (target == nullptr) {
        delete event;
        return;
    }
    QCoreApplication::postEvent(target, event);
}

void post_app_event(QObject* target, int code, std::intptr_t value) {
    post_app_event_object(target, new AppEvent(code, value));
}

AppEventDispatcher::AppEventDispatcher(QObject* window) : QObject(window), window_(window) {
    window_->installEventFilter(this);
}

void AppEventDispatcher::on(int code, Handler handler) { handlers_[code] = std::move(handler); }

bool AppEventDispatcher::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_ || event->type() != AppEvent::type()) return false;
    auto& app_event = static_cast<AppEvent&>(*event);
    const auto it = handlers_.find(app_event.code());
    if (it != handlers_.end()) {
        it->second(app_event);
    } else if (fallback_) {
        fallback_(app_event);
    }
    return true;
}

}  // namespace kemo
