// The desktop alerts of live search matches on their own: when they are held back or
// dropped (a notifier of the test's own, a clock it moves), and what the notification
// service receives (a stand-in service on a private bus).
#include "ui/search/live_alerts.h"

#include <QDBusConnection>
#include <QProcess>
#include <QTest>
#include <QWidget>

#include "test_main.h"

namespace kemo {

// The desktop's notification service as the program sees it: says what it can, records
// each notification and each withdrawal.
class CapableNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
  public:
    QStringList capabilities;
    int asked = 0;
    QStringList bodies;
    std::vector<uint> closed;
  public slots:
    QStringList GetCapabilities() {
        ++asked;
        return capabilities;
    }
    uint Notify(const QString&, uint, const QString&, const QString&, const QString& body,
                const QStringList&, const QVariantMap&, int) {
        bodies << body;
        return 41;
    }
    void CloseNotification(uint id) { closed.push_back(id); }
};

namespace {

class RecordingNotifier : public DesktopNotifier {
  public:
    struct Log {
        QStringList titles, bodies;
        int withdrawn = 0;
    };
    explicit RecordingNotifier(Log& log) : log_(log) {}
    bool notify(const QString& title, const QString& body) override {
        log_.titles << title;
        log_.bodies << body;
        return true;
    }
    void withdraw() override { ++log_.withdrawn; }

  private:
    Log& log_;
};

const QString kHostile =
    QStringLiteral("<a href=\"file:///etc/passwd\">x</a> & <img src=\"file:///dev/zero\">");

}  // namespace

class LiveAlertsTest : public QObject {
    Q_OBJECT

    RecordingNotifier::Log log_;
    std::uint32_t tick_ = 100000;
    bool in_front_ = false;

    std::unique_ptr<LiveAlerts> make(std::function<bool()> in_front = {}) {
        if (!in_front) in_front = [this] { return in_front_; };
        return std::make_unique<LiveAlerts>(
            std::make_unique<RecordingNotifier>(log_), [this] { return tick_; },
            std::move(in_front));
    }

  private slots:
    void init() {
        log_ = {};
        tick_ = 100000;
        in_front_ = false;
    }

    void nothing_while_the_program_is_in_front() {
        auto alerts = make();
        in_front_ = true;
        alerts->match(QStringLiteral("杭州到上海"));
        QCOMPARE(alerts->pending(), 0);
        QVERIFY(log_.titles.isEmpty());
        // In the background again: the next match is announced at once.
        in_front_ = false;
        alerts->match(QStringLiteral("杭州到南京"));
        QCOMPARE(log_.titles, QStringList{QStringLiteral("搜索到1条新信息")});
        QCOMPARE(log_.bodies, QStringList{QStringLiteral("杭州到南京")});
    }

    // Matches the pause held back: shown when it ends while the program stays behind,
    // dropped when the user has had the program in front meanwhile.
    void held_matches_data() {
        QTest::addColumn<bool>("front_at_the_end");
        QTest::addColumn<bool>("shown");
        QTest::newRow("still behind") << false << true;
        QTest::newRow("in front when the pause ends") << true << false;
    }
    void held_matches() {
        QFETCH(bool, front_at_the_end);
        QFETCH(bool, shown);
        auto alerts = make();
        alerts->match(QStringLiteral("第一条"));
        tick_ += 3000;
        alerts->match(QStringLiteral("第二条"));
        alerts->match(QStringLiteral("第三条"));
        QCOMPARE(log_.titles.size(), 1);
        QCOMPARE(alerts->pending(), 2);
        in_front_ = front_at_the_end;
        tick_ += 7000;
        alerts->flush();
        QCOMPARE(log_.titles.size(), shown ? 2 : 1);
        if (shown) QCOMPARE(log_.titles.back(), QStringLiteral("搜索到2条新信息"));
        QCOMPARE(alerts->pending(), 0);
    }

    // A window of the program restored and put away again within the pause: its matches
    // were seen, so the pause's end shows nothing.
    void a_window_restored_meanwhile_drops_the_held_matches() {
        auto alerts = make(program_in_front);
        alerts->match(QStringLiteral("第一条"));
        tick_ += 2000;
        alerts->match(QStringLiteral("第二条"));
        QCOMPARE(alerts->pending(), 1);
        {
            QWidget window;
            window.show();
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            QTRY_COMPARE(alerts->pending(), 0);
        }
        QVERIFY(!program_in_front());
        tick_ += 8000;
        alerts->flush();
        QCOMPARE(log_.titles.size(), 1);
    }

    void closing_the_search_ends_its_alerts() {
        auto alerts = make();
        alerts->match(QStringLiteral("第一条"));
        tick_ += 1000;
        alerts->match(QStringLiteral("第二条"));
        alerts->end();
        QCOMPARE(alerts->pending(), 0);
        QCOMPARE(log_.withdrawn, 1);
        tick_ += 20000;
        alerts->flush();
        QCOMPARE(log_.titles.size(), 1);
    }

    // The notice's text reaches the desktop as written: escaped only for a service that
    // reads mark-up in bodies.
    void the_body_is_plain_text_data() {
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<QString>("body");
        QTest::newRow("mark-up read")
            << QStringList{QStringLiteral("actions"), QStringLiteral("body-markup")}
            << kHostile.toHtmlEscaped();
        QTest::newRow("text only") << QStringList{QStringLiteral("actions")} << kHostile;
    }
    void the_body_is_plain_text() {
        QFETCH(QStringList, capabilities);
        QFETCH(QString, body);
        QProcess bus;
        bus.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                   QStringLiteral("--print-address=1")});
        QVERIFY(bus.waitForReadyRead(5000));
        const QString address = QString::fromUtf8(bus.readLine()).trimmed();
        QVERIFY(!address.isEmpty());
        {
            QDBusConnection service = QDBusConnection::connectToBus(address, "capable");
            QVERIFY(service.isConnected());
            CapableNotifications stand_in;
            stand_in.capabilities = capabilities;
            QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/Notifications"),
                                           &stand_in, QDBusConnection::ExportAllSlots));
            QVERIFY(service.registerService(QStringLiteral("org.freedesktop.Notifications")));
            set_notification_bus(address);
            {
                FreedesktopNotifier notifier;
                QVERIFY(notifier.notify(QStringLiteral("搜索到1条新信息"), kHostile));
                QVERIFY(notifier.notify(QStringLiteral("搜索到1条新信息"), kHostile));
                QVERIFY(QTest::qWaitFor([&] { return stand_in.bodies.size() == 1; }));
                QVERIFY(notifier.notify(QStringLiteral("搜索到1条新信息"), kHostile));
                QVERIFY(QTest::qWaitFor([&] { return stand_in.bodies.size() == 2; }));
                // Asked once; the two notices sent while it was asked came as one.
                QCOMPARE(stand_in.asked, 1);
                QCOMPARE(stand_in.bodies, (QStringList{body, body}));
                notifier.withdraw();
                QVERIFY(QTest::qWaitFor([&] { return !stand_in.closed.empty(); }));
                QCOMPARE(stand_in.closed, std::vector<uint>{41});
            }
            set_notification_bus(QString());
            service.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("capable"));
        bus.terminate();
        QVERIFY(bus.waitForFinished(5000));
    }
};

}  // namespace kemo

KEMO_TEST_MAIN(kemo::LiveAlertsTest)
#include "live_alerts_test.moc"
