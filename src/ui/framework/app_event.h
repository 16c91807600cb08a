#pragma once
// The application event: the one private message a window receives from any thread. It
// carries a code and a value; a value that is an object handed over with the event (a row
// element, say) travels as an owned payload, so nothing leaks when the window is gone or
// ignores the code.

#include <QEvent>
#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

namespace kemo {

// How soon the target's thread takes a posted event among the others waiting.
enum class AppEventPriority {
    kNormal,
    // After every waiting event and every waiting repaint, including the repaints the
    // events taken before it ask for: for what may wait until the window has shown what the
    // user waits for (side content beside the first page of notices). Delivered through an
    // AppEventDispatcher, which sends it to the back of the queue once more when it comes.
    kAfterRepaints,
};

class AppEvent : public QEvent {
  public:
    static QEvent::Type type();

    AppEvent(int code, std::intptr_t value);
    // The deleter type must be default-constructible (std::default_delete, RowRelease).
    template <typename T, typename D>
    AppEvent(int code, std::unique_ptr<T, D> payload)
        : AppEvent(code, reinterpret_cast<std::intptr_t>(payload.get())) {
        payload_ = std::unique_ptr<void, void (*)(void*)>(payload.release(),
                                                          [](void* p) { D{}(static_cast<T*>(p)); });
    }

    int code() const { return code_; }
    std::intptr_t value() const { return value_; }

    // Takes the object posted with the event; nullptr when there was none or it was taken.
    // The caller names the type (and deleter) it was posted with.
    template <typename T, typename D = std::default_delete<T>>
    std::unique_ptr<T, D> take_payload() {
        return std::unique_ptr<T, D>(static_cast<T*>(payload_.release()));
    }

  private:
    friend void post_app_event_object(QObject*, AppEvent*, AppEventPriority);
    friend class AppEventDispatcher;

    int code_;
    std::intptr_t value_;
    std::unique_ptr<void, void (*)(void*)> payload_{nullptr, [](void*) {}};
    bool after_repaints_ = false;  // posted with AppEventPriority::kAfterRepaints
    bool requeued_ = false;        // and already sent to the back of the queue once
};

// Posts (code, value) to `target`; safe from any thread. The event is delivered on the
// target's thread and dropped with the target.
void post_app_event(QObject* target, int code, std::intptr_t value = 0);

// Posts an event built by the caller; takes ownership of it.
void post_app_event_object(QObject* target, AppEvent* event,
                           AppEventPriority priority = AppEventPriority::kNormal);

// Posts (code, object): the object's address is the value, and the event owns the object
// until a handler takes it.
template <typename T, typename D>
void post_app_event(QObject* target, int code, std::unique_ptr<T, D> payload,
                    AppEventPriority priority = AppEventPriority::kNormal) {
    post_app_event_object(target, new AppEvent(code, std::move(payload)), priority);
}

// Routes the application events of one window to one handler per code. It filters the
// events of the window it is given, so the window needs no event() override; codes
// without a handler are ignored (their payload is freed with the event).
class AppEventDispatcher : public QObject {
  public:
    using Handler = std::function<void(AppEvent&)>;

    explicit AppEventDispatcher(QObject* window);

    void on(int code, Handler handler);
    // The handler of every code that has none of its own (a window whose codes are the
    // results of a call, say, which the server may extend).
    void otherwise(Handler handler) { fallback_ = std::move(handler); }
    bool handles(int code) const { return handlers_.count(code) != 0; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QObject* window_;
    std::unordered_map<int, Handler> handlers_;
    Handler fallback_;
};

}  // namespace kemo
