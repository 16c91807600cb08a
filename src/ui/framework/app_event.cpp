#include "ui/framework/app_event.h"

#include <QCoreApplication>

namespace kemo {
namespace {

constexpr int kAfterRepaintsPriority = Qt::LowEventPriority - 1;

}  // namespace

QEvent::Type AppEvent::type() {
    static const QEvent::Type registered = static_cast<QEvent::Type>(QEvent::registerEventType());
    return registered;
}

AppEvent::AppEvent(int code, std::intptr_t value) : QEvent(type()), code_(code), value_(value) {}

void post_app_event_object(QObject* target, AppEvent* event, AppEventPriority priority) {
    if (target == nullptr) {
        delete event;
        return;
    }
    if (priority == AppEventPriority::kAfterRepaints) {
        event->after_repaints_ = true;
        // Qt posts its repaint requests at Qt::LowEventPriority.
        QCoreApplication::postEvent(target, event, kAfterRepaintsPriority);
    } else {
        QCoreApplication::postEvent(target, event);
    }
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
    if (app_event.after_repaints_ && !app_event.requeued_) {
        // Qt places what is posted while it delivers a batch of events after the whole
        // batch: a repaint asked for by an event of this batch comes after this one. Sent
        // to the back once more, it comes after that repaint too.
        auto* again = new AppEvent(app_event.code_, app_event.value_);
        again->payload_ = std::move(app_event.payload_);
        again->after_repaints_ = true;
        again->requeued_ = true;
        QCoreApplication::postEvent(window_, again, kAfterRepaintsPriority);
        return true;
    }
    const auto it = handlers_.find(app_event.code());
    if (it != handlers_.end()) {
        it->second(app_event);
    } else if (fallback_) {
        fallback_(app_event);
    }
    return true;
}

}  // namespace kemo
