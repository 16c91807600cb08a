#pragma once
// Desktop notifications of live search matches: while none of the program's windows is in
// front, each new match of the search the main window shows is announced on the desktop,
// at most one notification every 10 seconds (the matches of the pause counted into the
// next one). Matches held back by the pause are dropped when the program comes to the
// front meanwhile, and closing the search ends its alerts. Clicking a notification brings
// the main window back on its search panel.
//
// Notifications go to the freedesktop notification service over D-Bus; when no service
// answers, to the tray icon's message. The notice's text is shown as written: escaped for
// a service that reads mark-up in bodies ("body-markup"), as it is for one that does not.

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
    // Takes the notification shown last off the desktop (when the service can).
    virtual void withdraw() {}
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
    void withdraw() override;

  private slots:
    void action_invoked(uint id, const QString& action);

  private:
    enum class Markup { unknown, asking, read, plain };

    void ask_capabilities(QDBusConnection connection);
    void send(QDBusConnection connection, const QString& title, const QString& body);
    bool tray_message(const QString& title, const QString& body);
    QDBusConnection bus();

    QString connection_name_;
    bool connected_ = false;
    std::uint32_t last_id_ = 0;
    QSystemTrayIcon* tray_ = nullptr;
    // Whether the service reads mark-up in bodies; asked once, before the first
    // notification, which waits for the answer (only the newest one waiting is kept).
    Markup markup_ = Markup::unknown;
    bool waiting_ = false;
    QString waiting_title_, waiting_body_;
};

// Whether the user has the program in front: one of its windows is active and not
// minimised.
bool program_in_front();

// The bus address of the notification service; empty (the default) means the session bus.
// Tests run a service of their own on a private bus.
void set_notification_bus(const QString& address);

class LiveAlerts : public QObject {
    Q_OBJECT
  public:
    static constexpr std::uint32_t kPauseMs = 10000;

    // `now` gives milliseconds of a steady clock; `in_front` tells whether the user has the
    // program in front (program_in_front), when no alert is due.
    LiveAlerts(std::unique_ptr<DesktopNotifier> notifier, std::function<std::uint32_t()> now,
               std::function<bool()> in_front, QObject* parent = nullptr);

    void set_enabled(bool on);
    bool enabled() const { return enabled_; }
    // A new match of the search shown; `text` is its plain text. Announced only while the
    // program is not in front.
    void match(const QString& text);
    // The matches not shown yet.
    int pending() const { return pending_; }
    // Shows the pending matches now when the pause is over (the timer's work); drops them
    // when the program is in front.
    void flush();
    // The program came to the front: what the pause held back is seen in the window.
    void came_to_front();
    // The search was closed: nothing more of it is announced, and its notification goes.
    void end();
    DesktopNotifier& notifier() { return *notifier_; }

  signals:
    void activated();

  private:
    void show_pending();
    void drop_pending();

    std::unique_ptr<DesktopNotifier> notifier_;
    std::function<std::uint32_t()> now_;
    std::function<bool()> in_front_;
    QTimer timer_;
    bool enabled_ = true;
    bool shown_before_ = false;
    std::uint32_t last_shown_ = 0;
    int pending_ = 0;
    QString newest_;
};

}  // namespace kemo
