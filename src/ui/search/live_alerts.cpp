/*
 * Tells the user about new matches while the program is not in front. LiveAlerts counts the
 * matches and keeps the newest text, and flush() either shows them at once or sets a timer for the
 * rest of the pause, so a burst ends up in one notification. FreedesktopNotifier sends it over
 * D-Bus without blocking on the reply, and falls back to a tray icon when the bus is not connected
 * or the call fails. Clicks from either route arrive as the same clicked signal.
 */
#include "ui/search/live_alerts.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QIcon>
#include <QSystemTrayIcon>
#include <QVariantMap>
#include <QWidget>
#include <QWindow>

namespace kemo {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

QString& bus_address() {
    static QString address;
    return address;
}

// The service answers in a few milliseconds; one that hangs must not hold the window.
constexpr int kCallTimeoutMs = 2000;

}  // namespace

void set_notification_bus(const QString& address) { bus_address() = address; }

FreedesktopNotifier::FreedesktopNotifier(QObject* parent) : DesktopNotifier(parent) {
    // The object's address makes the name unique among living notifiers, so each one opens and
    // closes a private connection of its own.
    connection_name_ =
        QStringLiteral("kemo-notify-%1").arg(reinterpret_cast<quintptr>(this), 0, 16);
}

FreedesktopNotifier::~FreedesktopNotifier() {
    // Only the connection opened under this object's own name is closed; the session bus
    // connection is shared by the whole process.
    if (connected_ && !bus_address().isEmpty())
        QDBusConnection::disconnectFromBus(connection_name_);
}

QDBusConnection FreedesktopNotifier::bus() {
    // Reached on the first notification only: a window that never notifies never talks
    // to the bus.
    QDBusConnection bus = bus_address().isEmpty()
                              ? QDBusConnection::sessionBus()
                              : QDBusConnection::connectToBus(bus_address(), connection_name_);
    // bus() runs for each call, so connected_ makes sure ActionInvoked is subscribed once; a
    // second subscription would report each click twice.
    if (!connected_ && bus.isConnected()) {
        connected_ = true;
        bus.connect(kService, kPath, kService, QStringLiteral("ActionInvoked"), this,
                    SLOT(action_invoked(uint, QString)));
    }
    return bus;
}

// True means the text was handed on, not that it has been displayed. Until the service has told
// its capabilities, the text is parked in the waiting fields. A further call in that time
// overwrites them, so only the newest is sent when the answer comes.
bool FreedesktopNotifier::notify(const QString& title, const QString& body) {
    QDBusConnection connection = bus();
    if (!connection.isConnected()) return tray_message(title, body);
    if (markup_ == Markup::read || markup_ == Markup::plain) {
        send(connection, title, body);
        return true;
    }
    waiting_ = true;
    waiting_title_ = title;
    waiting_body_ = body;
    if (markup_ == Markup::unknown) ask_capabilities(connection);
    return true;
}

void FreedesktopNotifier::ask_capabilities(QDBusConnection connection) {
    markup_ = Markup::asking;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService,
                                                       QStringLiteral("GetCapabilities"));
    // The watcher is a child of this object, which is also the context of the connection, so no
    // answer is handled after the notifier is destroyed.
    auto* watcher = new QDBusPendingCallWatcher(connection.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        QDBusPendingReply<QStringList> reply = *watcher;
        watcher->deleteLater();
        // A service that does not say reads the body as it is sent.
        markup_ = reply.isValid() && reply.value().contains(QStringLiteral("body-markup"))
                      ? Markup::read
                      : Markup::plain;
        // withdraw() may have cleared the flag while the question was under way; then only the
        // markup answer is kept.
        if (!waiting_) return;
        waiting_ = false;
        send(bus(), waiting_title_, waiting_body_);
    });
}

void FreedesktopNotifier::send(QDBusConnection connection, const QString& title,
                               const QString& body) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    // The notice's text as written: escaped where the service would read it as mark-up.
    call << QStringLiteral("Tarvo") << static_cast<uint>(last_id_) << QStringLiteral("kemo")
         << title << (markup_ == Markup::read ? body.toHtmlEscaped() : body)
         << QStringList{QStringLiteral("default"), QStringLiteral("查看")} << QVariantMap{}
         << static_cast<int>(-1);
    // Asynchronous: the window never waits for the service; one that does not answer
    // hands the notification to the tray icon.
    auto* watcher = new QDBusPendingCallWatcher(connection.asyncCall(call, kCallTimeoutMs), this);
    // Title and body are captured by value, because the reply arrives after the caller's strings
    // may be gone.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, title, body] {
        QDBusPendingReply<uint> reply = *watcher;
        if (reply.isValid()) {
            last_id_ = reply.value();
        } else {
            tray_message(title, body);
        }
        watcher->deleteLater();
    });
}

void FreedesktopNotifier::withdraw() {
    waiting_ = false;
    if (tray_ != nullptr) tray_->hide();
    // An id of 0 means no notification is known to be open, so there is nothing to close on the
    // bus.
    if (last_id_ == 0 || !connected_) return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService,
                                                       QStringLiteral("CloseNotification"));
    call << static_cast<uint>(last_id_);
    bus().asyncCall(call, kCallTimeoutMs);
    last_id_ = 0;
}

void FreedesktopNotifier::action_invoked(uint id, const QString&) {
    // The signal also reports actions on other programs' notifications, so only the id of our
    // latest one counts.
    if (id == last_id_ && last_id_ != 0) emit clicked();
}

bool FreedesktopNotifier::tray_message(const QString& title, const QString& body) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return false;
    if (tray_ == nullptr) {
        tray_ = new QSystemTrayIcon(QApplication::windowIcon(), this);
        connect(tray_, &QSystemTrayIcon::messageClicked, this, &DesktopNotifier::clicked);
    }
    // Needed on each call, since withdraw() hides the icon and a message needs a visible one.
    tray_->show();
    tray_->showMessage(title, body);
    return true;
}

bool program_in_front() {
    const QWidget* active = QApplication::activeWindow();
    return active != nullptr && !active->isMinimized();
}

LiveAlerts::LiveAlerts(std::unique_ptr<DesktopNotifier> notifier,
                       std::function<std::uint32_t()> now, std::function<bool()> in_front,
                       QObject* parent)
    : QObject(parent),
      notifier_(std::move(notifier)),
      now_(std::move(now)),
      in_front_(std::move(in_front)) {
    // The unique_ptr is the sole owner; a QObject parent left in place would delete the notifier a
    // second time.
    notifier_->setParent(nullptr);
    connect(notifier_.get(), &DesktopNotifier::clicked, this, &LiveAlerts::activated);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &LiveAlerts::flush);
    // A window of the program taking the focus brings it to the front; one restored and
    // minimised again within the pause has shown its matches all the same. Queued: the
    // active window follows the focus window after this signal.
    connect(
        qApp, &QGuiApplication::focusWindowChanged, this,
        [this] {
            if (in_front_()) came_to_front();
        },
        Qt::QueuedConnection);
}

void LiveAlerts::set_enabled(bool on) {
    enabled_ = on;
    // Drops what is waiting, but a notification already shown stays; end() is the call that also
    // withdraws it.
    if (!on) drop_pending();
}

void LiveAlerts::match(const QString& text) {
    if (!enabled_) return;
    // With the program in front the user can see the match, so earlier uncounted-for ones are
    // dropped too.
    if (in_front_()) {
        drop_pending();
        return;
    }
    ++pending_;
    newest_ = text;
    flush();
}

void LiveAlerts::flush() {
    if (pending_ == 0) return;
    if (in_front_()) {
        drop_pending();
        return;
    }
    // Unsigned subtraction stays right when the millisecond counter wraps: last shown at
    // 4294967290 and now at 10 gives 16.
    const std::uint32_t since = now_() - last_shown_;
    if (!shown_before_ || since >= kPauseMs) {
        show_pending();
        return;
    }
    // since is below kPauseMs here, so the remaining time is positive. A running timer is left
    // alone: restarting it is not needed, as its end already marks the end of the pause.
    if (!timer_.isActive()) timer_.start(static_cast<int>(kPauseMs - since));
}

void LiveAlerts::came_to_front() { drop_pending(); }

void LiveAlerts::end() {
    // Stops the timer before withdrawing, so no later flush brings up a new notification.
    drop_pending();
    notifier_->withdraw();
}

void LiveAlerts::drop_pending() {
    pending_ = 0;
    newest_.clear();
    timer_.stop();
}

void LiveAlerts::show_pending() {
    // The title carries the count and the body the newest text: three matches within one pause
    // give a title with 3 and the third match's text.
    const QString title = pending_ == 1 ? QStringLiteral("搜索到1条新信息")
                                        : QStringLiteral("搜索到%1条新信息").arg(pending_);
    notifier_->notify(title, newest_);
    pending_ = 0;
    shown_before_ = true;
    last_shown_ = now_();
    timer_.stop();
}

}  // namespace kemo
