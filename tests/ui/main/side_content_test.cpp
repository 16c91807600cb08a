// The main window's content from the web back end (against the reference back end on
// loopback): advertisements, title, applications, login picture and popup after login, a
// fetch that stalls when the window closes; and the tool menu's programs and pages.
#include "ui/main/side_content.h"

#include <httplib.h>

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "db/account_store.h"
#include "db/app_store.h"
#include "test_main.h"
#include "ui/main/main_frame.h"
#include "ui/popup/popup_dialog.h"
#include "ui/widgets/text_ad_element.h"
#include "window_test_base.h"

namespace kemo {

using namespace test;

namespace {

// Finds the strip by its control name and collects the advertisement widgets at any depth below
// it. A missing strip gives an empty list instead of a crash on null, so an empty result alone
// does not show that the strip exists.
QList<CTextAdElement*> ads_in(MainFrame* frame, const char* strip) {
    QWidget* w = frame->control(QString::fromLatin1(strip));
    return w != nullptr ? w->findChildren<CTextAdElement*>() : QList<CTextAdElement*>();
}

// A popup is a top-level window even when it has a parent, so it is looked for among the
// application's windows and not among the main window's children. Hidden popups are left out: one
// that is closed but not yet deleted does not count.
QList<PopupDialog*> open_popups() {
    QList<PopupDialog*> popups;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* p = qobject_cast<PopupDialog*>(w); p != nullptr && p->isVisible()) popups << p;
    }
    return popups;
}

// Waits until the window's fetches are over and their events are handled.
bool settle(MainFrame* frame) {
    const bool over = wait_until([&] { return !frame->side_content().fetching(); }, 30000);
    // Runs the event loop a little longer even when the wait above failed, so that results queued
    // for the window are delivered. The value returned was read before this, so a fetch started by
    // one of those events goes unnoticed.
    QTest::qWait(50);
    return over;
}

// A web back end whose every answer waits until the test lets it go (or 30 s pass).
class StallingServer {
  public:
    // Binds the port in the constructor and only then starts the listening thread, so port() has
    // its final value before a test can ask for it.
    StallingServer() {
        // The pattern matches every path, so any GET request of the window ends up waiting here.
        server_.Get(".*", [this](const httplib::Request&, httplib::Response& r) {
            std::unique_lock lock(mutex_);
            // Counted while the mutex is held and before the wait, so a test that sees the number
            // n knows that n requests have arrived and are unanswered.
            ++waiting_;
            // The wait gives the mutex up while it blocks, which lets several handlers wait at
            // once and lets waiting() read the count. The predicate covers spurious wake-ups and a
            // release that came before the request.
            released_cv_.wait_for(lock, std::chrono::seconds(30), [this] { return released_; });
            --waiting_;
            // Sent after a release and after the 30 s alike; the result of the wait is not looked
            // at.
            r.set_content("{}", "application/json");
        });
        port_ = static_cast<std::uint16_t>(server_.bind_to_any_port("127.0.0.1"));
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~StallingServer() {
        // Must come first: the listening thread returns only after its handlers have finished, so
        // without the release the join below could last until their 30 s are over.
        release();
        server_.stop();
        // The thread uses server_ and the handlers use the mutex and the counters, so it has to
        // end before those members are destroyed.
        thread_.join();
    }
    void release() {
        std::lock_guard lock(mutex_);
        // Stays true from here on: requests that arrive later find the predicate fulfilled and are
        // answered at once.
        released_ = true;
        released_cv_.notify_all();
    }
    int waiting() {
        std::lock_guard lock(mutex_);
        return waiting_;
    }
    std::uint16_t port() const { return port_; }

  private:
    httplib::Server server_;
    std::thread thread_;
    std::uint16_t port_ = 0;
    std::mutex mutex_;
    std::condition_variable released_cv_;
    bool released_ = false;
    // Handlers blocked at this moment, not requests seen in total: it goes down again when a
    // handler wakes. Guarded by mutex_, as released_ is.
    int waiting_ = 0;
};

}  // namespace

// The tests share one order: build a Desk, set its deployment, log in, check, delete the window.
// The deployment has to be set before log_in, because the window starts its fetches with the
// login.
class SideContentTest : public WindowTestBase {
    Q_OBJECT
  private slots:
    void cleanup() {
        // Runs after each test function, also after one that returned early at a failed check, so
        // a popup left open cannot be counted by the next test. The list is a copy, so deleting
        // while going through it does not disturb the loop.
        for (PopupDialog* p : open_popups()) delete p;
    }

    void content_of_the_web_back_end_after_login() {
        Desk desk(sotp_port(), probe_port());
        desk.deployment.web_side_port = http_port();
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        QVERIFY(settle(frame));

        // Both strips with their items; "Footer" and "bottom" go to neither.
        const QList<CTextAdElement*> top = ads_in(frame, "textadTop");
        const QList<CTextAdElement*> footer = ads_in(frame, "textadLayout");
        QCOMPARE(top.size(), 2);
        QCOMPARE(footer.size(), 2);
        QCOMPARE(top[0]->ad_text(), QStringLiteral("诚信经营，安全运输——发布信息请留真实电话"));
        QCOMPARE(top[0]->text_color(), QColor(0xFF, 0x00, 0x00));
        QVERIFY(top[0]->link().isEmpty());
        // Only the end of the address is compared, because the host and port in front of it depend
        // on the run.
        QVERIFY(top[1]->link().endsWith(QStringLiteral("/apps/insurance.aspx")));
        QCOMPARE(footer[1]->ad_text(), QStringLiteral("查看诚信评价规则"));

        // The title, shown and stored for the next start.
        QVERIFY(label_text(frame, "MainTitle").contains(QStringLiteral("物流信息交易中心")));
        // Read back from the desk's database and not from the window, which shows that the values
        // were stored as well as displayed.
        auto account = AccountStore(desk.db).newest();
        QVERIFY(account.has_value());
        QVERIFY(QString::fromStdString(account->maintitle)
                    .endsWith(QStringLiteral("物流信息交易中心")));
        // The login picture (Base64 text) and the application list, stored.
        QVERIFY(!account->loginlogo.empty());
        // The character < does not occur in Base64, so finding none rules out that a page of
        // markup was stored as the picture.
        QCOMPARE(account->loginlogo.find('<'), std::string::npos);
        const std::vector<AppLink> apps = AppStore(desk.db).apps();
        QCOMPARE(apps.size(), std::size_t(6));
        QCOMPARE(QString::fromStdString(apps[0].text), QStringLiteral("三证查询"));

        // The login popup with the notices that have a title, once per window.
        QList<PopupDialog*> popups = open_popups();
        QCOMPARE(popups.size(), 1);
        QCOMPARE(popups[0]->item_count(), 3);
        QVERIFY(frame->control("textadTop")->isVisible());
        // The picture of the window with what arrived, the popup drawn where it stands
        // once it has slid in.
        const QRect screen = popups[0]->screen()->availableGeometry();
        // The result is not checked on purpose of the test's verdict: a slide that takes longer
        // changes only where the popup stands in the saved picture.
        wait_until([&] { return popups[0]->frameGeometry().bottom() <= screen.bottom(); }, 5000);
        QImage shot = frame->grab().toImage();
        {
            // The inner block ends the painter before the image is saved; an image should not be
            // saved while a painter is still active on it.
            QPainter painter(&shot);
            // The popup is a window of its own, so grabbing the frame does not include it. Its
            // global position is turned into the frame's coordinates, and what lies outside the
            // frame is clipped.
            const QPoint at = frame->mapFromGlobal(popups[0]->frameGeometry().topLeft());
            painter.drawImage(at, popups[0]->grab().toImage());
        }
        QVERIFY(shot.save(QStringLiteral(KEMO_ARTEFACT_DIR "/main_window_side_content.png")));

        // Asks for the popup a second time. The count below stays at one because the window shows
        // it once, and settle lets a fetch that might have begun finish before counting.
        frame->side_content().start_login_popup();
        QVERIFY(settle(frame));
        QCOMPARE(open_popups().size(), 1);

        // A fetched document replaces what the strips showed.
        frame->side_content().refresh_text_ads();
        QVERIFY(settle(frame));
        // Had the new items been added to the old ones, each strip would now hold four.
        QCOMPARE(ads_in(frame, "textadTop").size(), 2);
        QCOMPARE(ads_in(frame, "textadLayout").size(), 2);
        // QPointer does not own the window, so it is deleted by hand, while the desk it logged in
        // with still exists.
        delete frame;
    }

    void an_advertisement_with_a_link_opens_it() {
        LinkRecorder recorder;
        // Sends openUrl for this scheme to the recorder's slot named open, so a click is recorded
        // here and starts no browser.
        QDesktopServices::setUrlHandler("http", &recorder, "open");
        QDesktopServices::setUrlHandler("https", &recorder, "open");
        QWidget strip;
        // Wide enough for three advertisements at x = 0, 200 and 400.
        strip.resize(600, 30);
        auto* plain = new CTextAdElement(&strip);
        plain->set_ad_text(QStringLiteral("客服热线"));
        auto* linked = new CTextAdElement(&strip);
        linked->set_ad_text(QStringLiteral("货运保险"));
        linked->set_link(QStringLiteral("http://127.0.0.1:8888/apps/insurance.aspx"));
        linked->move(200, 0);
        auto* hostile = new CTextAdElement(&strip);
        hostile->set_ad_text(QStringLiteral("本地文件"));
        hostile->set_link(QStringLiteral("file:///etc/passwd"));
        hostile->move(400, 0);
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip));

        // Under the pointer only an advertisement with a link turns hot and underlined.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        // sendEvent delivers the event before it returns, so the hot state can be checked on the
        // next line without moving the real pointer.
        QApplication::sendEvent(plain, &enter);
        QVERIFY(!plain->is_hot());
        QApplication::sendEvent(linked, &enter);
        QVERIFY(linked->is_hot());
        QVERIFY(linked->text().contains(QStringLiteral("{u}{l}货运保险{/u}{/l}")));
        QCOMPARE(linked->cursor().shape(), Qt::PointingHandCursor);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(linked, &leave);
        QVERIFY(!linked->is_hot());
        QVERIFY(!linked->text().contains(QStringLiteral("{u}")));

        QTest::mouseClick(plain, Qt::LeftButton, {}, QPoint(3, 3));
        QTest::mouseClick(linked, Qt::LeftButton, {}, QPoint(3, 3));
        QTest::mouseClick(hostile, Qt::LeftButton, {}, QPoint(3, 3));
        // The whole list is compared: one entry from three clicks means that neither the
        // advertisement without a link nor the one with a file address opened through these
        // handlers.
        QCOMPARE(recorder.opened, QStringList{"http://127.0.0.1:8888/apps/insurance.aspx"});
        // The recorder is a local object, so the handlers are removed before it goes out of scope.
        QDesktopServices::unsetUrlHandler("http");
        QDesktopServices::unsetUrlHandler("https");
    }

    void an_error_page_for_the_login_picture_changes_nothing() {
        // The reference back end answers this account's picture with an HTML error page.
        Desk desk(sotp_port(), probe_port());
        desk.deployment.web_side_port = http_port();
        QPointer<MainFrame> frame = log_in(desk, "nantong");
        QVERIFY(frame != nullptr);
        QVERIFY(settle(frame));
        auto account = AccountStore(desk.db).newest();
        QVERIFY(account.has_value());
        // The account itself was stored, with an empty picture: the error page did not get into
        // the database.
        QCOMPARE(account->loginlogo, std::string());
        QCOMPARE(ads_in(frame, "textadTop").size(), 2);  // the other fetches went through
        delete frame;
    }

    void without_a_web_back_end_nothing_changes() {
        Desk desk(sotp_port(), probe_port());  // the web port refuses
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        QVERIFY(settle(frame));
        QVERIFY(ads_in(frame, "textadTop").isEmpty());
        QVERIFY(frame->control("textadTop")->isHidden());
        // The label may be empty or hold some other text; what matters is that the title the back
        // end would have sent is not in it.
        QVERIFY(label_text(frame, "MainTitle").isEmpty() ||
                !label_text(frame, "MainTitle").contains(QStringLiteral("物流信息交易中心")));
        QVERIFY(AppStore(desk.db).apps().empty());
        QVERIFY(open_popups().isEmpty());
        delete frame;
    }

    void closing_the_window_does_not_wait_for_a_stalled_fetch() {
        StallingServer stalling;
        Desk desk(sotp_port(), probe_port());
        desk.deployment.web_side_port = stalling.port();
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        // All four requests have to be inside the handler before the window is closed, or the
        // count after closing would prove nothing. That four wait at once also shows that they do
        // not run one after the other.
        QVERIFY(wait_until([&] { return stalling.waiting() == 4; }));
        QVERIFY(frame->side_content().fetching());
        delete frame;  // cancels the four requests and joins their threads
        // Had the window waited for the answers, the server would have let them go by
        // now (its 30 s); they are still waiting.
        QCOMPARE(stalling.waiting(), 4);
        // Lets the handlers go now, so that the server's destructor finds nothing left to wait
        // for.
        stalling.release();
    }

    void tool_menu_programs_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("program");  // "touch" starts the real program
        QTest::addColumn<QString>("message");  // what the window says, or empty
        QTest::newRow("calculator") << "menu_tool_calc"
                                    << "touch"
                                    << "";
        QTest::newRow("text editor") << "menu_tool_notepad"
                                     << "touch"
                                     << "";
        // A path that does not exist makes the start itself fail, while the empty program further
        // down leaves the command without any entry. Both have to end in a message.
        QTest::newRow("missing calculator") << "menu_tool_calc"
                                            << "/nonexistent/kemo-calculator"
                                            << "无法启动计算器";
        QTest::newRow("no text editor") << "menu_tool_notepad"
                                        << ""
                                        << "无法启动记事本";
    }
    void tool_menu_programs() {
        QFETCH(QString, item);
        QFETCH(QString, program);
        QFETCH(QString, message);
        Desk desk(sotp_port(), probe_port());
        // The program gets this path as its argument, and touch creates the file. Its existence
        // shows that the program ran and received the argument.
        const QString marker = desk.dir.filePath("started");
        std::vector<std::string> command;
        if (!program.isEmpty()) command = {program.toStdString(), marker.toStdString()};
        // Both tools get the same command, so the menu item alone decides which of the two is
        // used, and the message tells them apart.
        desk.deployment.calculator_command = command;
        desk.deployment.text_editor_command = command;
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        frame->click(item);
        if (message.isEmpty()) {
            // The program runs as a process of its own, so the file appears some time after the
            // click.
            QVERIFY(wait_until([&] { return QFile::exists(marker); }));
            QVERIFY(prompter_.shown.empty());
        } else {
            // Checked without waiting: the failure has to be reported by the time click returns.
            QCOMPARE(prompter_.shown.size(), std::size_t(1));
            QVERIFY(prompter_.shown[0].text.startsWith(message));
            QVERIFY(!QFile::exists(marker));
        }
        delete frame;
    }

    void tool_and_user_pages_open_in_the_desktop_browser() {
        LinkRecorder recorder;
        QDesktopServices::setUrlHandler("http", &recorder, "open");
        QDesktopServices::setUrlHandler("https", &recorder, "open");
        Desk desk(sotp_port(), probe_port());
        // The number only has to appear in the addresses; they go to the recorder, so these pages
        // need no server.
        desk.deployment.web_side_port = 8888;
        desk.deployment.website_page = "https://www.kemo.test/";
        for (auto& page : desk.deployment.tool_pages) {
            // Only this item's address is replaced. The map keeps the address it had, which the
            // list below expects on the web port.
            if (page.item == "menu_tool_train") page.address = "https://trains.kemo.test/t?q=1";
        }
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        for (const char* item : {"menu_tool_map", "menu_tool_train", "menu_user_usercenter",
                                 "menu_user_website", "menu_title_help"}) {
            frame->click(QString::fromLatin1(item));
        }
        // Compares addresses and order at once: one entry for each click, in the order of the
        // clicks.
        QCOMPARE(
            recorder.opened,
            (QStringList{"http://127.0.0.1:8888/tools/map.aspx", "https://trains.kemo.test/t?q=1",
                         "http://127.0.0.1:8888/usercenter.aspx", "https://www.kemo.test/",
                         "http://127.0.0.1:8888/help.aspx"}));
        QVERIFY(prompter_.shown.empty());
        delete frame;
        QDesktopServices::unsetUrlHandler("http");
        QDesktopServices::unsetUrlHandler("https");
    }
};

}  // namespace kemo

// The class has Q_OBJECT but is defined in a .cpp file, so moc's output has to be included after
// it.
KEMO_TEST_MAIN(kemo::SideContentTest)
#include "side_content_test.moc"
