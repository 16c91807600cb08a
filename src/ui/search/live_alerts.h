#pragma once
// Desktop notifications of live search matches: while the main window is minimised or not
// active, each new match of the search it shows is announced on the desktop, at most one
// notification every 10 seconds (the matches of the pause counted into the next one).
// Clicking a notification brings the main window back on its search panel.
//
// Notifications go to the freedesktop notification service over D-Bus; when no service
// answers, to the tray icon's message.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>

class QDBusConnection;
class QSystemTrayIcon;

namespace kemo {

// Where a notification is shown.
class DesktopNotifier : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    // Shows one notification (replacing the previous one of this notifier); false when
    // nothing could show it.
    virtual bool notify(const QString& title, const QString& body) = 0;
  signals:
    // The user clicked the notification (or its default action).
    void clicked();
};

// The freedesktop service "org.freedesktop.Notifications" on the session bus (or the bus
// named by set_notification_bus), with the tray icon's message when the service does not
// answer.
class FreedesktopNotifier : public DesktopNotifier {
    Q_OBJECT
  public:
    explicit FreedesktopNotifier(QObject* parent = nullptr);
    ~FreedesktopNotifier() override;
    bool notify(const QString& title, const QString& body) override;

  private slots:
    void action_invoked(uint id, const QString& action);

  private:
    bool tray_message(const QString& title, const QString& body);
    QDBusConnection bus();

    QString connection_name_;
    bool connected_ = false;
    std::uint32_t last_id_ = 0;
    QSystemTrayIcon* tray_ = nullptr;
};

// The bus address of the notification service; empty (the default) means the session bus.
// Tests run a service of their own on a private bus.
void set_notification_bus(const QString& address);

class LiveAlerts : public QObject {
    Q_OBJECT
  public:
    static constexpr std::uint32_t kPauseMs = 10000;

    // `now` gives milliseconds of a steady clock.
    LiveAlerts(std::unique_ptr<DesktopNotifier> notifier, std::function<std::uint32_t()> now,
               QObject* parent = nullptr);

    void set_enabled(bool on);
    bool enabled() const { return enabled_; }
    // A new match while the window is not in front; `text` is its plain text.
    void match(const QString& text);
    // The matches not shown yet.
    int pending() const { return pending_; }
    // Shows the pending matches now when the pause is over (the timer's work).
    void flush();
    DesktopNotifier& notifier() { return *notifier_; }

  signals:
    void activated();

  private:
    void show_pending();

    std::unique_ptr<DesktopNotifier> notifier_;
    std::function<std::uint32_t()> now_;
    QTimer timer_;
    bool enabled_ = true;
    bool shown_before_ = false;
    std::uint32_t last_shown_ = 0;
    int pending_ = 0;
    QString newest_;
};

}  // namespace kemo
