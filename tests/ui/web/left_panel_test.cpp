// The main window's left web advertisement against the reference web back end on
// loopback: the page for the account and its city, the 连云港 full-size advertisement
// and its eight seconds, the buttons that hide it, and no engine when it is switched off.
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QUrlQuery>
#include <QWebEngineView>
#include <QtTest>

#include "manual_timers.h"
#include "test_main.h"
#include "ui/framework/window_timers.h"
#include "ui/main/main_frame.h"
#include "ui/web/web_view.h"
#include "window_test_base.h"

namespace kemo {

using namespace test;

namespace {

// The first page starts the engine's processes: seconds on a loaded machine.
constexpr int kLoadWait = 60000;

CWebView* view(MainFrame* frame, const char* name) {
    return qobject_cast<CWebView*>(frame->control(QString::fromLatin1(name)));
}

}  // namespace

class LeftPanelTest : public WindowTestBase {
    Q_OBJECT
  private slots:
    void the_back_ends_page_for_the_account_and_city() {
        Desk desk(sotp_port(), probe_port());
        desk.deployment.web_side_port = http_port();
        desk.deployment.web_left_panel = true;
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        CWebView* ad = view(frame, "WebAd");
        QVERIFY(ad != nullptr);
        const QUrl home = ad->home_page();
        QCOMPARE(home.port(), int(http_port()));
        QCOMPARE(home.path(), QStringLiteral("/advleft.aspx"));
        const QUrlQuery query(home);
        QCOMPARE(query.queryItemValue("uid"), QStringLiteral("demo"));
        QCOMPARE(query.queryItemValue("city", QUrl::FullyDecoded), QStringLiteral("杭州"));
        QVERIFY(!query.queryItemValue("s").isEmpty());
        QVERIFY(ad->isVisible());
        QVERIFY(
            wait_until([&] { return !ad->title().isEmpty() && ad->url().isValid(); }, kLoadWait));
        QCOMPARE(ad->url().path(), QStringLiteral("/advleft.aspx"));
        QVERIFY(frame->control("WebFullAd")->isHidden());
        QVERIFY(!frame->timers().running(205));

        // "leftAdBtn" hides and shows it, naming what a click does next.
        auto* button = qobject_cast<QPushButton*>(frame->control("leftAdBtn"));
        QVERIFY(button->isEnabled());
        frame->click("leftAdBtn");
        QVERIFY(ad->isHidden());
        QCOMPARE(button->text(), QStringLiteral("打开广告"));
        frame->click("leftAdBtn");
        QVERIFY(ad->isVisible());
        // Hiding the left panel hides it; showing the panel brings it back.
        frame->click("leftvisiblebtn");
        QVERIFY(ad->isHidden());
        frame->click("leftvisiblebtn");
        QVERIFY(ad->isVisible());
        delete frame;
    }

    void the_back_ends_page_sizes_the_panel_through_its_script_object() {
        Desk desk(sotp_port(), probe_port());
        desk.deployment.web_side_port = http_port();
        desk.deployment.web_left_panel = true;
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        CWebView* ad = view(frame, "WebAd");
        QVERIFY(ad != nullptr);
        QVERIFY(ad->maximumHeight() != 236);
        // The page calls window.kemo.setWebHeight(236) once the object is there.
        QVERIFY(wait_until([&] { return ad->title().endsWith(QStringLiteral("height-set")); },
                           kLoadWait));
        QVERIFY(wait_until([&] { return ad->maximumHeight() == 236; }, 10000));
        QCOMPARE(ad->minimumHeight(), 236);
        // The same page from another host ("localhost" is not the configured back end)
        // asks in vain.
        ad->setFixedHeight(100);
        QVERIFY(ad->load_page(
            QUrl(QStringLiteral("http://localhost:%1/advleft.aspx?city=x").arg(http_port()))));
        QVERIFY(wait_until(
            [&] {
                return ad->url().host() == QLatin1String("localhost") &&
                       ad->title().endsWith(QStringLiteral("height-set"));
            },
            kLoadWait));
        QTest::qWait(1000);
        QCOMPARE(ad->maximumHeight(), 100);
        delete frame;
    }

    void lianyungang_shows_the_full_size_advertisement_for_eight_seconds() {
        Desk desk(sotp_port(), probe_port());
        desk.deployment.web_side_port = http_port();
        desk.deployment.web_left_panel = true;
        auto timers = std::make_shared<TimerLog>();
        desk.context().make_timers = [timers] { return std::make_unique<ManualTimers>(timers); };
        QPointer<MainFrame> frame = log_in(desk, "lianyungang");
        QVERIFY(frame != nullptr);
        CWebView* ad = view(frame, "WebAd");
        CWebView* full = view(frame, "WebFullAd");
        QVERIFY(ad != nullptr && full != nullptr);
        QVERIFY(full->isVisible());
        QVERIFY(ad->isHidden());
        QVERIFY(frame->timers().running(205));
        QCOMPARE(frame->timers().period(205), 8000);
        QVERIFY(wait_until([&] { return full->url().path() == "/advfull.aspx"; }, kLoadWait));

        QVERIFY(fire(*timers, 205));
        QVERIFY(!frame->timers().running(205));
        QVERIFY(full->isHidden());
        QVERIFY(ad->isVisible());
        QVERIFY(wait_until([&] { return ad->url().path() == "/advleft.aspx"; }, kLoadWait));
        delete frame;
    }

    void switched_off_it_starts_no_engine() {
        Desk desk(sotp_port(), probe_port());  // the panel is off in the test desk
        desk.deployment.web_side_port = http_port();
        QPointer<MainFrame> frame = log_in(desk, "lianyungang");
        QVERIFY(frame != nullptr);
        CWebView* ad = view(frame, "WebAd");
        QVERIFY(ad->isHidden());
        QVERIFY(ad->engine_view() == nullptr);
        QVERIFY(view(frame, "WebFullAd")->engine_view() == nullptr);
        QVERIFY(!frame->timers().running(205));
        QWidget* button = frame->control("leftAdBtn");
        QVERIFY(!button->isEnabled());
        QVERIFY(!button->toolTip().isEmpty());
        delete frame;
    }

    // A back end that cannot be reached: the panel shows its quiet placeholder, never the
    // engine's error page, and the page again once one loads.
    void an_unreachable_page_leaves_a_placeholder_until_a_page_loads() {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 unreachable = closed.serverPort();
        closed.close();
        Desk desk(sotp_port(), probe_port());
        desk.deployment.web_side_port = unreachable;
        desk.deployment.web_left_panel = true;
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        CWebView* ad = view(frame, "WebAd");
        QVERIFY(ad != nullptr && ad->isVisible());
        QWidget* placeholder = ad->failure_placeholder();
        QVERIFY(placeholder != nullptr);
        QCOMPARE(placeholder->objectName(), QStringLiteral("web_placeholder"));
        QVERIFY(wait_until([&] { return placeholder->isVisible(); }, kLoadWait));
        QVERIFY(ad->engine_view() != nullptr);
        QVERIFY(ad->engine_view()->isHidden());

        QUrl page = ad->home_page();
        page.setPort(http_port());
        QVERIFY(ad->load_page(page));
        QVERIFY(wait_until([&] { return ad->engine_view()->isVisible(); }, kLoadWait));
        QVERIFY(placeholder->isHidden());
        QCOMPARE(ad->url().path(), QStringLiteral("/advleft.aspx"));
        delete frame;
    }
};

}  // namespace kemo

KEMO_TEST_MAIN(kemo::LeftPanelTest)
#include "left_panel_test.moc"
