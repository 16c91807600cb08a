#include "ui/web/web_warm_up.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include "platform/deployment_settings.h"
#include "ui/web/web_engine_api.h"
#include "ui/web/web_engine_module.h"
#include "ui/web/web_profile.h"

namespace kemo {
namespace {

// After the window's first paint: what is still queued (the side fetches' answers, the
// first rows) goes first.
constexpr int kSettleMs = 300;
// A window that painted before it was watched starts the preparation after this.
constexpr int kUnpaintedMs = 2000;
// Making the profile starts the engine on the UI thread (Qt requires it there), which holds
// the windows for a moment: it waits until the user has not touched mouse or keyboard
// for this long.
constexpr qint64 kQuietMs = 1000;

// On the UI thread, the module loaded: the profile and the hidden page.
void finish_warm_up() {
    web_engine::Engine* engine = load_web_engine();
    // A view that asked for a page meanwhile has started the engine itself.
    if (engine == nullptr || engine->warmed_up() || WebProfile::current_made()) return;
    engine->warm_up(WebProfile::current());
}

void start_warm_up(QWidget* window) {
    if (web_engine_loaded()) {
        finish_warm_up();
        return;
    }
    QThread* loader = QThread::create([] { load_web_engine(); });
    loader->setObjectName(QStringLiteral("web engine loader"));
    QObject::connect(loader, &QThread::finished, window, &finish_warm_up);
    QObject::connect(loader, &QThread::finished, loader, &QObject::deleteLater);
    loader->start(QThread::LowPriority);
}

// Waits for the first paint of its window, then for the user to be quiet, then starts the
// preparation once.
class AfterFirstPaint : public QObject {
  public:
    explicit AfterFirstPaint(QWidget* window) : QObject(window), window_(window) {
        window->installEventFilter(this);
        QCoreApplication::instance()->installEventFilter(this);
        last_input_.start();
        QTimer::singleShot(kUnpaintedMs, this, [this] { settled(); });
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Paint:
                if (watched == window_ && !painted_) {
                    painted_ = true;
                    QTimer::singleShot(kSettleMs, this, [this] { settled(); });
                }
                break;
            case QEvent::MouseButtonPress:
            case QEvent::MouseMove:
            case QEvent::KeyPress:
            case QEvent::Wheel:
            case QEvent::TouchBegin:
                last_input_.restart();
                break;
            default:
                break;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    void settled() {
        if (waiting_) return;
        waiting_ = true;
        quiet_ = new QTimer(this);
        quiet_->setSingleShot(true);
        connect(quiet_, &QTimer::timeout, this, [this] { when_quiet(); });
        when_quiet();
    }

    // Begins once nobody has touched mouse or keyboard for kQuietMs; else looks again when
    // that could be so (one wake-up per quiet period asked for, not a poll).
    void when_quiet() {
        const qint64 quiet_for = last_input_.elapsed();
        if (quiet_for >= kQuietMs) {
            begin();
            return;
        }
        quiet_->start(static_cast<int>(kQuietMs - quiet_for));
    }

    void begin() {
        if (started_) return;
        started_ = true;
        window_->removeEventFilter(this);
        QCoreApplication::instance()->removeEventFilter(this);
        start_warm_up(window_);
        deleteLater();
    }

    QWidget* window_;
    QElapsedTimer last_input_;
    QTimer* quiet_ = nullptr;
    bool painted_ = false;
    bool waiting_ = false;
    bool started_ = false;
};

}  // namespace

bool web_warm_up_wanted(const DeploymentSettings& deployment, std::size_t applications) {
    return deployment.web_prepare_engine && applications > 0;
}

void warm_up_web_engine_after(QWidget* window) {
    if (window == nullptr) return;
    new AfterFirstPaint(window);
}

bool warm_up_web_engine_for(QWidget* window, const DeploymentSettings& deployment,
                            std::size_t applications) {
    if (!web_warm_up_wanted(deployment, applications)) return false;
    warm_up_web_engine_after(window);
    return true;
}

bool web_engine_warmed_up() {
    web_engine::Engine* engine = web_engine_loaded() ? load_web_engine() : nullptr;
    return engine != nullptr && engine->warmed_up();
}

}  // namespace kemo
