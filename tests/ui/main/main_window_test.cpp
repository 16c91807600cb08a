// The main window against a reference server on ephemeral loopback ports: the window of
// each city, the live stream, counters, re-logins, forced logouts, its controls and look.
#include <httplib.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <chrono>
#include <climits>
#include <set>
#include <thread>

#include "clientcomm/response.h"
#include "db/cppsqlite3_query.h"
#include "dev_server.h"
#include "fake_sotp_server.h"
#include "info/city_list.h"
#include "test_main.h"
#include "ui/framework/app_event.h"
#include "ui/framework/program_icon.h"
#include "ui/list/message_element.h"
#include "ui/list/message_list.h"
#include "ui/login/login_dialog.h"
#include "ui/main/count_scaling.h"
#include "ui/main/main_frame.h"
#include "ui/web/web_view.h"
#include "ui/widgets/plain_text.h"
#include "ui/widgets/rich_button.h"
#include "ui/widgets/rich_label.h"
#include "ui_test_support.h"
#include "window_test_base.h"

namespace kemo {

using namespace test;

// Apart from count_scaling_rules(), the tests follow one path: a Desk holds the client side,
// log_in() returns the main window, and then server commands through admin(), events through
// post_app_event() or clicks drive it. Message boxes are recorded in prompter_ and the end codes
// of a window in ended_. Effects that come through the event loop are awaited with wait_until().
// The QPointer to the frame turns null when the window deletes itself, which several tests wait
// for.
class MainWindowTest : public WindowTestBase {
    Q_OBJECT
  private slots:
    void window_class_and_layout_by_city_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("alternate");
        QTest::addColumn<QString>("layout");
        // Four accounts, one for each layout file; "alternate" is true only for 长沙, whose window
        // is the other class.
        QTest::newRow("杭州") << "demo2" << false << "main_frame.xml";
        QTest::newRow("长沙") << "changsha" << true << "main_frame_HN.xml";
        QTest::newRow("扬州") << "yangzhou" << false << "main_frame_YZ.xml";
        QTest::newRow("太原") << "taiyuan" << false << "main_frame_SX.xml";
    }

    void window_class_and_layout_by_city() {
        QFETCH(QString, account);
        QFETCH(bool, alternate);
        QFETCH(QString, layout);
        Desk desk(sotp_port(), probe_port());
        // log_in() may hand back null, so the check after it has to come before the first use of
        // the frame.
        QPointer<MainFrame> frame = log_in(desk, account.toUtf8().constData());
        QVERIFY(frame != nullptr);
        QCOMPARE(frame->is_alternate(), alternate);
        // className() returns the name with its namespace and reports the real class of the
        // object, so this tells the two windows apart even through a MainFrame pointer.
        QCOMPARE(
            QString(frame->metaObject()->className()),
            alternate ? QStringLiteral("kemo::MainFrameHN") : QStringLiteral("kemo::MainFrame"));
        QCOMPARE(frame->layout_name(), layout);
        QCOMPARE(frame->windowTitle(), QStringLiteral("Tarvo2016"));
        // The tree: the applications first, then the own province with the home city first.
        QTreeWidget* tree = frame->tree();
        // The tree is read by position from here on: top-level item 0 is the applications, item 1
        // the own province, and child 0 of that the home city, which must also be the selected
        // item.
        QVERIFY(tree != nullptr);
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("我的应用"));
        QTreeWidgetItem* own = tree->topLevelItem(1);
        QVERIFY(own->isExpanded());
        QCOMPARE(own->child(0)->text(0), QString::fromStdString(desk.client->get_default_city()));
        QCOMPARE(tree->currentItem(), own->child(0));
        // The label that names the current city has a different object name in the alternate
        // window.
        const char* notify = alternate ? "txtmsgnotify" : "txtcurcitynotify";
        // The text is awaited because it need not be there when log_in() returns. The opening
        // bracket belongs to the match: the label shows the city with its code, as in 宁波(0574).
        QVERIFY(wait_until([&] {
            return label_text(frame, notify)
                .contains(QString::fromStdString(desk.client->get_default_city()) + "(");
        }));
        // The advertisements are web views that have shown nothing: the engine has not
        // started for them.
        for (const char* name : {"WebAd", "WebFullAd"}) {
            auto* web = qobject_cast<CWebView*>(frame->control(QString::fromLatin1(name)));
            // The cast gives null both for a control that is missing and for one of another class,
            // so this single check covers the two cases.
            QVERIFY2(web != nullptr, name);
            QVERIFY(web->engine_view() == nullptr);
            QVERIFY(web->profile() == nullptr);
        }
        QVERIFY(!frame->control(QStringLiteral("WebFullAd"))->isVisible());
        // Checked while the window still exists, so building a main window with both advertisement
        // controls must not have started an engine process.
        QCOMPARE(engine_processes(), 0);
        delete frame;
    }

    void alternate_layout_drops_live_rows_in_search_mode() {
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> frame = log_in(desk, "changsha");
        QVERIFY(frame != nullptr && frame->is_alternate());
        QVERIFY(wait_until([&] { return label_text(frame, "txtmsgnotify").contains("长沙("); }));
        // Taken after the city label has appeared, as the starting point for both counts compared
        // below.
        const int live = frame->live_count();
        post_app_event(frame, 1001, make_row());
        // Event 1001 carries one live row, and outside search mode it raises the live count by
        // one.
        QVERIFY(wait_until([&] { return frame->live_count() == live + 1; }));
        QCOMPARE(label_text(frame, "txtmsgcounter"),
                 QStringLiteral("{f 微软雅黑 13}共%1条信息{/f}").arg(live + 1));
        // A search result count switches "Master" to search mode: live rows are dropped.
        post_app_event(frame, 1005, 3);
        // Event 1005 carries a number of search results. In this window the results go into the
        // same list as the live rows, so the total of "Master" becomes 3.
        QVERIFY(wait_until([&] { return frame->master()->total() == 3; }));
        // Search mode writes a space before 共 and the live count does not, so the two texts must
        // not be merged into one constant.
        QCOMPARE(label_text(frame, "txtmsgcounter"),
                 QStringLiteral("{f 微软雅黑 13} 共3条信息{/f}"));
        post_app_event(frame, 1001, make_row());
        // Events arrive in order: once this count shows, the row above was handled.
        post_app_event(frame, 1005, 5);
        QVERIFY(wait_until([&] { return frame->search_count() == 5; }));
        // Still live + 1: the row sent before the switch was counted and the one sent during
        // search mode was not.
        QCOMPARE(frame->live_count(), live + 1);
        delete frame;
    }

    void a_live_notice_appears_on_top_and_counts() {
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        // The city's first count must be in before the starting value is read; otherwise its
        // arrival could be mistaken for the new notice.
        QVERIFY(wait_until([&] { return frame->master()->total() > 0; }));
        CMessageListUI* master = frame->master();
        const int before = frame->live_count();
        QCOMPARE(label_text(frame, "txtcurcitycounter"),
                 QStringLiteral("{f 微软雅黑 13}共%1条信息{/f}").arg(before));
        QCOMPARE(frame->control("txtcurcitycounter")->width(), 100);
        const std::string text = "杭州到宁波 整车 9.6米 今日装";
        // Another account publishes, so the notice reaches this window through the live stream and
        // not as an echo of its own sending.
        QCOMPARE(admin("/admin/publish", {{"account", "demo2"},
                                          {"type", "1"},
                                          {"city", "杭州"},
                                          {"from", "杭州"},
                                          {"message", text},
                                          {"phone", "13800000001"}}),
                 200);
        QVERIFY(wait_until([&] { return frame->live_count() == before + 1; }));
        // The newest row is kept in the highest slot, so the top of the list is slot_count() - 1
        // and not slot 0.
        CMessageElementUI* top = master->row_at(master->slot_count() - 1);
        QVERIFY(top != nullptr);
        QCOMPARE(top->record.Message, text);
        QCOMPARE(label_text(frame, "txtcurcitycounter"),
                 QStringLiteral("{f 微软雅黑 13}共%1条信息{/f}").arg(before + 1));
        // Escape does not close the main window.
        QTest::keyClick(frame, Qt::Key_Escape);
        // A QDialog would close on Escape by default, so this key is worth a check of its own.
        QVERIFY(frame->isVisible());
        delete frame;
    }

    void a_flood_waits_in_a_bounded_mailbox() {
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        QVERIFY(wait_until([&] { return frame->master()->total() > 0; }));
        // The flood has to be larger than kMaxWaitingRows. With a smaller one nothing would be
        // dropped, and the unsigned subtraction below would wrap round.
        constexpr std::size_t kFlood = 5000;
        QCOMPARE(admin("/admin/flood", {{"city", "杭州"}, {"count", std::to_string(kFlood)}}), 200);
        // The window takes nothing meanwhile (no event is processed here): the session still
        // reads the whole flood, and what waits for the window stays within its bound, the
        // oldest rows dropped.
        const WindowMailbox& mailbox = frame->mailbox();
        // Waiting and dropped rows together are what the session has delivered, so the loop ends
        // once their sum reaches 5000. It sleeps in place of calling wait_until(), because
        // processing events would let the window empty its mailbox. The limit is 3000 turns of 10
        // ms, about 30 seconds.
        for (int i = 0; i < 3000 && mailbox.waiting_rows() + mailbox.dropped_rows() < kFlood; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Exact values, not just limits: the mailbox must be full to its bound, and the rest of
        // the 5000 must be counted as dropped.
        QCOMPARE(mailbox.waiting_rows(), MainFrameMessages::kMaxWaitingRows);
        QCOMPARE(mailbox.dropped_rows(), kFlood - MainFrameMessages::kMaxWaitingRows);
        // Once the window takes its mail, the newest notice is on top.
        const std::string text = "洪水之后 杭州到宁波 整车";
        // Published after the flood, so it is the youngest row. Since the oldest rows are the ones
        // dropped, it has to survive.
        QCOMPARE(admin("/admin/publish", {{"account", "demo2"},
                                          {"type", "1"},
                                          {"city", "杭州"},
                                          {"from", "杭州"},
                                          {"message", text},
                                          {"phone", "13800000001"}}),
                 200);
        CMessageListUI* master = frame->master();
        // The window now works through its waiting rows, which takes longer than a single notice,
        // hence the 30 seconds. The top slot may be empty meanwhile, so null is checked before the
        // text.
        QVERIFY(wait_until(
            [&] {
                CMessageElementUI* top = master->row_at(master->slot_count() - 1);
                return top != nullptr && top->record.Message == text;
            },
            30000));
        // The list has a limit of its own, separate from the mailbox: even after a flood it keeps
        // no more than kMaxLiveRows slots.
        QVERIFY(master->slot_count() <= CMessageListUI::kMaxLiveRows);
        delete frame;
    }

    void count_scaling_rules_data() {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("shown");
        // The expected numbers fit one rule: with factor k, shown = count + count * k * min(count
        // / 2000, 1), rounded down. This row pins its lower edge: for 60 the rule would give 63,
        // but a count that small stays as it is.
        QTest::newRow("k2 below 61") << "杭州"
                                     << "苏州" << 60 << 60;
        // The first count that is scaled: 61 + 61 * 2 * 61 / 2000 = 64.72, shown as 64.
        QTest::newRow("k2 at 61") << "杭州"
                                  << "无锡" << 61 << 64;
        // Half of 2000, so half of the factor applies: 1000 + 1000 * 1.5 * 0.5 = 1750.
        QTest::newRow("k1.5 1000") << "太原"
                                   << "运城" << 1000 << 1750;
        // At 2000 the factor applies in full: 2000 + 2000 * 1.5 = 5000.
        QTest::newRow("k1.5 2000") << "太原"
                                   << "晋中" << 2000 << 5000;
        QTest::newRow("k1.3 太原") << "太原"
                                   << "太原" << 2000 << 4600;
        QTest::newRow("k1 吕梁") << "运城"
                                 << "吕梁" << 2000 << 4000;
        // 100 is a twentieth of 2000, so a factor of 20 adds 100 * 20 / 20 = 100 and the count
        // doubles.
        QTest::newRow("k20 other 山西 city") << "太原"
                                             << "大同" << 100 << 200;
        // The factor depends on both cities: for the same 太原 reference, a current city in another
        // province leaves even a large count unchanged.
        QTest::newRow("山西 account outside 山西") << "太原"
                                                   << "苏州" << 5000 << 5000;
        // Above 2000 the share stays at 1, so the factor does not grow any further: 5000 + 5000 *
        // 16 = 85000.
        QTest::newRow("k16 日照") << "连云港"
                                  << "日照" << 5000 << 85000;
        QTest::newRow("k4 连云港") << "日照"
                                   << "南京" << 1000 << 3000;
        QTest::newRow("k2 宿迁") << "杭州"
                                 << "宿迁" << 2000 << 6000;
        QTest::newRow("k2 常州") << "南京"
                                 << "常州" << 100 << 110;
        // Reference and current city are the same here and nothing is scaled. That alone is not
        // the rule, since the 太原 row above scales its own city by 1.3.
        QTest::newRow("off") << "杭州"
                             << "杭州" << 5000 << 5000;
    }

    // The one test that needs no server and no window: decide() works from the city list and two
    // names, and apply() turns a real count into the shown one.
    void count_scaling_rules() {
        QFETCH(QString, reference);
        QFETCH(QString, current);
        QFETCH(int, count);
        QFETCH(int, shown);
        CCityList cities;
        CountScaling scaling =
            CountScaling::decide(cities, reference.toStdString(), current.toStdString());
        QCOMPARE(scaling.apply(count), shown);
    }

    void scaled_counter_in_the_window() {
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> frame = log_in(desk, "taiyuan");
        QVERIFY(frame != nullptr);
        // The scaling may be decided after log_in() returns, so it is awaited; before that the
        // factor and the label could not be compared.
        QVERIFY(wait_until([&] { return frame->count_scaling().on; }));
        QCOMPARE(frame->count_scaling().factor, 1.3);
        // live_count() keeps the real number and only the label shows the scaled one. With the
        // factor 1.3 a real 2000 would read 4600.
        const int shown = frame->count_scaling().apply(frame->live_count());
        QCOMPARE(label_text(frame, "txtcurcitycounter"),
                 QStringLiteral("{f 微软雅黑 13}共%1条信息{/f}").arg(shown));
        delete frame;
    }

    void city_scope_of_province_and_city_users_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("province");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("message");
        // The city in a row must lie outside what the account may see: another province for the
        // province-level user, another city for the city-level one.
        QTest::newRow("province level") << "sheng"
                                        << "浙江"
                                        << "杭州"
                                        << "省级用户不能切换本省以外的城市信息！";
        QTest::newRow("city level") << "shiji"
                                    << "江苏"
                                    << "苏州"
                                    << "市级用户不能切换本市以外的城市信息！";
    }

    void city_scope_of_province_and_city_users() {
        QFETCH(QString, account);
        QFETCH(QString, province);
        QFETCH(QString, city);
        QFETCH(QString, message);
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> frame = log_in(desk, account.toUtf8().constData());
        QVERIFY(frame != nullptr);
        const std::string home = desk.client->current_city();
        QTreeWidget* tree = frame->tree();
        // City items sit below their province, so the search has to be recursive. It can return
        // more than one item of the same name, and the parent's text then decides which one is
        // meant.
        QList<QTreeWidgetItem*> found =
            tree->findItems(city, Qt::MatchExactly | Qt::MatchRecursive);
        QTreeWidgetItem* target = nullptr;
        for (QTreeWidgetItem* item : found) {
            if (item->parent() != nullptr && item->parent()->text(0) == province) target = item;
        }
        QVERIFY(target != nullptr);
        // Calling the handler directly shows the box before it returns, which is why the next line
        // checks without waiting.
        frame->tree_item_clicked(target);
        QCOMPARE(prompter_.shown.size(), std::size_t(1));
        QCOMPARE(prompter_.shown[0].caption, QStringLiteral("提示"));
        QCOMPARE(prompter_.shown[0].text, message);
        // A request sent in spite of the refusal would need time to take effect. The pause gives
        // it that time, so the comparison with the home city means something.
        QTest::qWait(200);
        QCOMPARE(desk.client->current_city(), home);
        delete frame;
    }

    void relogin_after_a_dropped_connection_keeps_the_city() {
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        QTreeWidgetItem* ningbo = nullptr;
        // The parent check skips a top-level item of the same name and keeps an item that lies
        // below another one.
        for (QTreeWidgetItem* item :
             frame->tree()->findItems("宁波", Qt::MatchExactly | Qt::MatchRecursive)) {
            if (item->parent() != nullptr) ningbo = item;
        }
        QVERIFY(ningbo != nullptr);
        frame->tree_item_clicked(ningbo);
        // The switch must be complete before the connection is dropped; otherwise the test could
        // not tell a kept city from one that was still on its way.
        QVERIFY(wait_until(
            [&] { return label_text(frame, "txtcurcitynotify").contains("宁波(0574)"); }));
        // Registered only after the switch to 宁波, so a city count seen here belongs to the login
        // that follows the drop.
        LoginCounter logins;
        desk.client->add_handler(&logins);
        QCOMPARE(admin("/admin/drop", {}), 200);
        // The session logs in again by itself, and the window asks for the same city.
        QVERIFY(wait_until([&] { return logins.city_counts > 0; }, 20000));
        // The client was given a pointer to a local object, so the handler is taken out again as
        // soon as it has served.
        desk.client->remove_handler(&logins);
        QCOMPARE(desk.client->current_city(), std::string("宁波"));
        QVERIFY(label_text(frame, "txtcurcitynotify").contains("宁波(0574)"));
        // An automatic login that succeeds is silent: no box may appear on the way.
        QVERIFY(prompter_.shown.empty());
        delete frame;
    }

    void forced_offline_by_a_login_elsewhere() {
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        // A second, independent client logs in with the same account, and the server then ends the
        // first session.
        Desk elsewhere(sotp_port(), probe_port());
        QPointer<MainFrame> other = log_in(elsewhere, "demo");
        QVERIFY(other != nullptr);
        QVERIFY(wait_until([&] { return !ended_.empty(); }));
        // Exactly one entry: one window ended, with code 0, and the newly logged-in window did not
        // report an end as well.
        QCOMPARE(ended_, std::vector<int>{0});
        QCOMPARE(prompter_.shown.size(), std::size_t(1));
        QCOMPARE(prompter_.shown[0].caption, QStringLiteral("下线通知"));
        QCOMPARE(prompter_.shown[0].text, QStringLiteral("您的帐号已在别处登录，您被迫下线！"));
        delete other;
        delete frame;
    }

    void forced_offline_with_the_server_reason() {
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> frame = log_in(desk, "demo2");
        QVERIFY(frame != nullptr);
        // Unlike a login elsewhere, this logout carries a text from the server, and the box must
        // show it in place of the standard sentence.
        QCOMPARE(admin("/admin/offline", {{"account", "demo2"}, {"reason", "帐号到期"}}), 200);
        QVERIFY(wait_until([&] { return !ended_.empty(); }));
        QCOMPARE(ended_, std::vector<int>{0});
        QCOMPARE(prompter_.shown.at(0).caption, QStringLiteral("下线通知"));
        QCOMPARE(prompter_.shown.at(0).text, QStringLiteral("帐号到期"));
        delete frame;
    }

    void a_failed_relogin_shows_the_login_window() {
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        // Event 1012 carries the result of an automatic login; 11 stands for a wrong name or
        // password, as the expected message shows. Posting it spares the test a real failure.
        post_app_event(frame, 1012, 11);
        QVERIFY(wait_until([&] { return frame->relogin_window() != nullptr; }));
        QCOMPARE(prompter_.shown.size(), std::size_t(1));
        QCOMPARE(prompter_.shown[0].text, QStringLiteral("用户名或密码错误！"));
        QCOMPARE(frame->relogin_window()->windowTitle(), QStringLiteral("登录"));
        QVERIFY(login_window_open());
        // While it is open, further results change nothing.
        post_app_event(frame, 1012, 12);
        // The second result is still queued at this point. The wait lets it be handled, so that an
        // unwanted second box would be there to count.
        QTest::qWait(100);
        QCOMPARE(prompter_.shown.size(), std::size_t(1));
        delete frame;
        // The login window belongs to the main window's life: deleting the frame must take it away
        // too.
        QVERIFY(!login_window_open());
    }

    void live_stream_resumes_after_a_reconnection_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("city");
        // Both window classes are tested, because they take live rows and search results
        // differently. The tag names the class and the city is the one the account listens to.
        QTest::newRow("MainFrame") << "demo"
                                   << "杭州";
        QTest::newRow("MainFrameHN") << "changsha"
                                     << "长沙";
    }

    void live_stream_resumes_after_a_reconnection() {
        QFETCH(QString, account);
        QFETCH(QString, city);
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> frame = log_in(desk, account.toUtf8().constData());
        QVERIFY(frame != nullptr);
        LoginCounter logins;
        desk.client->add_handler(&logins);
        QCOMPARE(admin("/admin/drop", {}), 200);
        // A new city count after the login marks the point from which the stream runs again. A
        // notice published earlier could be missed or be part of that count.
        QVERIFY(wait_until([&] { return logins.city_counts > 0; }, 20000));
        desk.client->remove_handler(&logins);
        // Read after the reconnection, because the fresh city count replaces the old number.
        const int before = frame->live_count();
        const std::string text = city.toStdString() + "到上海 重连之后的一条";
        QCOMPARE(admin("/admin/publish", {{"account", "demo2"},
                                          {"type", "1"},
                                          {"city", city.toStdString()},
                                          {"from", city.toStdString()},
                                          {"message", text},
                                          {"phone", "13800000002"}}),
                 200);
        QVERIFY(wait_until([&] { return frame->live_count() == before + 1; }));
        CMessageListUI* master = frame->master();
        // The count alone could rise through some other row, so the text of the top row is
        // compared too.
        QCOMPARE(master->row_at(master->slot_count() - 1)->record.Message, text);
        delete frame;
    }

    void a_relogin_window_opens_a_main_window_of_its_own() {
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> old = log_in(desk, "demo");
        QVERIFY(old != nullptr);
        desk.client->stop();  // as after a failed automatic login
        post_app_event(old, 1012, 11);
        QVERIFY(wait_until([&] { return old->relogin_window() != nullptr; }));
        QPointer<LoginDialog> relogin = old->relogin_window();
        QPointer<MainFrame> fresh;
        // The login window announces the main window it opens through this signal, as a plain
        // QWidget. The lambda writes to a local variable, so that variable has to outlive the
        // login.
        connect(relogin, &LoginDialog::main_window_opened, this,
                [&fresh](QWidget* window) { fresh = qobject_cast<MainFrame*>(window); });
        type_in(*relogin, "demo", "demo123");
        relogin->click("loginbtn");
        // The signal arrives once the login has gone through, some time after the click.
        QVERIFY(wait_until([&] { return fresh != nullptr; }));
        // The new window gets the city's count and its first page; the old one goes.
        QVERIFY(wait_until([&] { return fresh->master()->total() > 0; }));
        CMessageListUI* master = fresh->master();
        // The total arrives before the contents: a list can know its number of lines while its top
        // slot is still empty. A non-empty message proves that the first page was loaded.
        QVERIFY(wait_until([&] {
            CMessageElementUI* top = master->row_at(master->slot_count() - 1);
            return top != nullptr && !top->record.Message.empty();
        }));
        // The old window deletes itself once it has been replaced, which the QPointer reports as
        // null. Deleting it here as well would be wrong.
        QVERIFY(wait_until([&] { return old == nullptr; }));
        QCOMPARE(fresh->live_count(), master->total());
        delete fresh;
    }

    void failed_automatic_logins_offer_the_login_window_data() {
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("message");
        // Only the server error has the caption 错误; the other results use 提示.
        QTest::newRow("-1 without text") << -1 << "错误"
                                         << "服务器错误！";
        QTest::newRow("10") << 10 << "提示"
                            << "此帐号已登录！";
        QTest::newRow("12") << 12 << "提示"
                            << "您登录的用户已被锁定！";
        // A result without a sentence of its own falls back to a general text that contains the
        // number, here 5.
        QTest::newRow("unlisted 5") << 5 << "提示"
                                    << "自动登录失败（错误代码：5），请重新登录。";
    }

    void failed_automatic_logins_offer_the_login_window() {
        QFETCH(int, result);
        QFETCH(QString, caption);
        QFETCH(QString, message);
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        post_app_event(frame, 1012, result);
        // Whatever the reason, the way on is the same: a box first, then the login window.
        QVERIFY(wait_until([&] { return frame->relogin_window() != nullptr; }));
        QCOMPARE(prompter_.shown.size(), std::size_t(1));
        QCOMPARE(prompter_.shown[0].caption, caption);
        QCOMPARE(prompter_.shown[0].text, message);
        // While the login window is open it speaks for itself: one box per failure.
        post_app_event(frame, 1012, -1);
        // Two different results are sent while the window is open, and neither may add a box, so
        // the count below stays at 1.
        post_app_event(frame, 1012, 7);
        QTest::qWait(100);
        QCOMPARE(prompter_.shown.size(), std::size_t(1));
        delete frame;
    }

    void window_look_by_city_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("ltl_button");
        // 杭州 and 太原 use different layout files, and only 太原 shows the additional button.
        QTest::newRow("杭州") << "demo" << false;
        QTest::newRow("太原") << "taiyuan" << true;
    }

    void window_look_by_city() {
        QFETCH(QString, account);
        QFETCH(bool, ltl_button);
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> frame = log_in(desk, account.toUtf8().constData());
        QVERIFY(frame != nullptr);
        // A fixed, normal window size makes the picture comparable from run to run; a maximised
        // window would depend on the screen.
        frame->showNormal();
        frame->resize(1280, 800);
        QTest::qWait(50);
        // Every layout fits a 1280-pixel screen.
        QVERIFY2(frame->minimumSizeHint().width() <= 1280,
                 qPrintable(QString::number(frame->minimumSizeHint().width())));
        // The white title stands on a dark band.
        QWidget* title = frame->control("title_text");
        const QImage shot = frame->grab().toImage();
        // The picture is of the whole frame, so the title's rectangle is converted from its own
        // coordinates to those of the frame.
        const QRect area(title->mapTo(frame, QPoint(0, 0)), title->size());
        long luminance = 0, white = 0, pixels = 0;
        // The comparison is <= because QRect::bottom() and right() name the last row and column
        // inside the rectangle.
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                // Weighted brightness from 0 to 255; the three weights add up to 1000. A pure red
                // of 200 gives 299 * 200 / 1000 = 59.
                luminance += (299 * c.red() + 587 * c.green() + 114 * c.blue()) / 1000;
                // The condition counts as 0 or 1, so this adds up the pixels in which all three
                // colours are above 230.
                white += c.red() > 230 && c.green() > 230 && c.blue() > 230;
                ++pixels;
            }
        }
        // Guards the division below: a title without any size would give zero pixels.
        QVERIFY(pixels > 0);
        QVERIFY2(luminance / pixels < 140, qPrintable(QString::number(luminance / pixels)));
        // A dark band alone would pass the brightness test. A few nearly white pixels show that
        // the title text was painted on it.
        QVERIFY(white > 10);
        // "searchLTLbtn" only for the cities that have it; its mark-up caption is drawn.
        auto* ltl = qobject_cast<CRichButton*>(frame->control("searchLTLbtn"));
        // The control exists in both layouts and is merely hidden for 杭州, so it must be found in
        // either case and only its visibility differs.
        QVERIFY(ltl != nullptr);
        QCOMPARE(ltl->isVisible(), ltl_button);
        QVERIFY(ltl->is_rich());
        QCOMPARE(ltl->plain_text(), QStringLiteral("零坦"));
        if (ltl_button) {
            // One click changes the kind of messages asked for to 5, and the caption then offers
            // the way back to 全部.
            frame->click("searchLTLbtn");
            QCOMPARE(desk.client->current_city_type(), 5);
            QCOMPARE(ltl->text(), QStringLiteral("{i allmsg_ico.png 4 1}{/i} 全部"));
        }
        delete frame;
    }

    void scrolling_and_telephone_buttons_name_their_next_step_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("next");
        QTest::addColumn<bool>("following");
        // A caption names what the next click does. After "stop" the list no longer follows new
        // rows, so "following" is false and the button offers "start".
        QTest::newRow("stop") << "mainscrollbtn"
                              << "停止滚动"
                              << "开始滚动" << false;
        QTest::newRow("start") << "mainscrollbtn"
                               << "开始滚动"
                               << "停止滚动" << true;
        // Only the words may change: the icon mark-up in front of them has to come through the
        // click untouched.
        QTest::newRow("icon form") << "mainscrollbtn"
                                   << "{i stop_ico.png 4 0}{/i} 停止滚动"
                                   << "{i stop_ico.png 4 0}{/i} 开始滚动" << false;
        QTest::newRow("search list") << "searchscrollbtn"
                                     << "停止滚动"
                                     << "开始滚动" << false;
    }

    void scrolling_and_telephone_buttons_name_their_next_step() {
        QFETCH(QString, button);
        QFETCH(QString, caption);
        QFETCH(QString, next);
        QFETCH(bool, following);
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        auto* b = qobject_cast<QPushButton*>(frame->control(button));
        // The caption is set before the click because the click acts on it. That lets the "start"
        // row begin from 开始滚动 without stopping the list first.
        b->setText(caption);
        frame->click(button);
        QCOMPARE(b->text(), next);
        // The two scroll buttons act on different lists, and the start of the button's name tells
        // which one to check.
        CMessageListUI* list = button.startsWith("search") ? frame->search() : frame->master();
        QCOMPARE(list->follow(), following);

        auto* encrypt = qobject_cast<QPushButton*>(frame->control("encryptbtn"));
        QCOMPARE(encrypt->text(), QStringLiteral("加密"));
        frame->click("encryptbtn");
        QCOMPARE(encrypt->text(), QStringLiteral("解密"));
        // One button covers both lists: after the first click the telephone numbers are hidden in
        // the live list and in the search list.
        QVERIFY(!frame->master()->is_tel_shown() && !frame->search()->is_tel_shown());
        frame->click("encryptbtn");
        QVERIFY(frame->master()->is_tel_shown());
        delete frame;
    }

    void links_of_rows_open_only_web_addresses() {
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        LinkRecorder recorder;
        // Handlers for these four schemes catch whatever the window asks the desktop to open, so
        // no outside program starts and each attempt is recorded.
        for (const char* scheme : {"http", "https", "file", "ftp"}) {
            QDesktopServices::setUrlHandler(scheme, &recorder, "open");
        }
        // The row must be laid out at a real size, because the click below goes to a position on
        // the list.
        frame->showNormal();
        frame->resize(1280, 800);
        for (const char* link : {"file:///etc/passwd", "https://kemo.test/svc"}) {
            RowPtr row = make_row();
            row->record.Message = "带链接的信息";
            // The icon field holds a JSON array with one entry, an icon number and its link, which
            // gives the row exactly one link.
            row->record.Ico = std::string("[{\"ico\":1,\"link\":\"") + link + "\"}]";
            row->record.LineNum = 0;
            // Ownership of the row moves to the window with the event, so a plain pointer is kept
            // beforehand to ask the row for its link area later.
            CMessageElementUI* raw = row.get();
            post_app_event(frame, 1001, std::move(row));
            // The link is known only after the window has taken the row and worked out its icons;
            // until then link_area(0) would have nothing to return.
            QVERIFY(wait_until([&] { return raw->link_count() == 1; }));
            QTest::mouseClick(frame->master(), Qt::LeftButton, Qt::NoModifier,
                              raw->link_area(0).center());
            QTest::qWait(20);
        }
        // Both links were clicked but only the web address arrived, so the file link was refused
        // before it reached the desktop.
        QCOMPARE(recorder.opened, QStringList{"https://kemo.test/svc"});
        // The handlers are global and point to a local recorder, so they are removed before it
        // goes out of scope.
        for (const char* scheme : {"http", "https", "file", "ftp"}) {
            QDesktopServices::unsetUrlHandler(scheme);
        }
        delete frame;
    }

    void the_service_notice_is_kept_for_the_popup() {
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> frame = log_in(desk, "demo2");
        QVERIFY(frame != nullptr);
        QCOMPARE(admin("/admin/notice",
                       {{"account", "demo2"}, {"title", "通知"}, {"content", "今晚维护"}}),
                 200);
        // The notice is a pair of title and content. Waiting for a non-empty title is enough to
        // know that it has arrived.
        QVERIFY(wait_until([&] { return !frame->service_notice().first.empty(); }));
        QCOMPARE(frame->service_notice(),
                 (std::pair<std::string, std::string>{"通知", "今晚维护"}));
        // A hostile line count sizes the list within its bound.
        post_app_event(frame, 1004, INT_MAX);
        // The live count keeps the number exactly as received, INT_MAX included; only the size of
        // the list is cut, to kMaxLines.
        QVERIFY(wait_until([&] { return frame->live_count() == INT_MAX; }));
        QCOMPARE(frame->master()->total(), CMessageListUI::kMaxLines);
        delete frame;
    }

    void each_account_has_its_layout_data() {
        QTest::addColumn<QString>("account");
        // The tag is more than a label: the test adds ".xml" to it and expects that file name, so
        // renaming a row changes what is checked.
        QTest::newRow("main_frame") << "demo";
        QTest::newRow("main_frame_HN") << "changsha";
        QTest::newRow("main_frame_SX") << "taiyuan";
        QTest::newRow("main_frame_YZ") << "yangzhou";
    }
    void each_account_has_its_layout() {
        // The account's city chooses the layout (the layout test checks each against the
        // window's control table).
        QFETCH(QString, account);
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> frame = log_in(desk, account.toUtf8().constData());
        QVERIFY(frame != nullptr);
        QCOMPARE(frame->layout_name(),
                 QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".xml"));
        // A layout without any registered control would still show a window, so the control table
        // must not be empty.
        QVERIFY(!frame->controls().controls().isEmpty());
        delete frame;
    }

    void every_button_acts_or_says_why_not_data() {
        QTest::addColumn<QString>("account");
        QTest::newRow("main_frame") << "demo";
        QTest::newRow("main_frame_HN") << "changsha";
        QTest::newRow("main_frame_YZ") << "yangzhou";
    }
    void every_button_acts_or_says_why_not() {
        // No button silently does nothing: it has an action, or it is disabled and its
        // tooltip says why.
        QFETCH(QString, account);
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> frame = log_in(desk, account.toUtf8().constData());
        QVERIFY(frame != nullptr);
        // The search goes through the whole window and finds anything derived from
        // QAbstractButton, which includes check boxes and tool buttons.
        for (QAbstractButton* button : frame->findChildren<QAbstractButton*>()) {
            const QString name = button->objectName();
            // Buttons without a name cannot be looked up in the control table, and names starting
            // with qt_ belong to parts that Qt creates inside its own widgets.
            if (name.isEmpty() || name.startsWith(QLatin1String("qt_"))) continue;
            // The tab strip's own buttons: its scroll arrows, and the option and close
            // button of every application tab (app_tabs_test checks those).
            bool in_tab_bar = false;
            // Walks up the parents until a tab bar or the top is reached, so a button nested
            // deeper inside the tab strip is recognised too.
            for (QObject* up = button->parent(); up != nullptr && !in_tab_bar; up = up->parent())
                in_tab_bar = up->inherits("QTabBar");
            if (in_tab_bar) continue;
            const bool acts = frame->controls().has(name);
            // Both halves are required: a disabled button without a tooltip, or an enabled one
            // that merely has a tooltip, does not explain itself.
            const bool says_why = !button->isEnabled() && !button->toolTip().isEmpty();
            QVERIFY2(acts || says_why, qPrintable(name + " does nothing"));
        }
        delete frame;
    }

    void commands_of_the_main_window_data() {
        QTest::addColumn<QString>("command");
        // Each row names a control or menu item. The test clicks it once and then picks the checks
        // that belong to that name.
        QTest::newRow("about") << "menu_title_about";
        QTest::newRow("update") << "menu_title_update";
        QTest::newRow("sound") << "menu_searchsound";
        QTest::newRow("cancel automatic login") << "menu_user_cancelautologin";
        QTest::newRow("my messages") << "mysendbtn";
        QTest::newRow("close search panel") << "closesearchbtn";
        QTest::newRow("search panel size") << "maxsearchbtn";
        QTest::newRow("left panel") << "leftvisiblebtn";
    }
    void commands_of_the_main_window() {
        QFETCH(QString, command);
        Desk desk(sotp_port(), probe_port());
        // Automatic login is switched on here, so that the cancel command has a stored 1 to turn
        // into 0.
        QPointer<MainFrame> frame = log_in(desk, "demo", /*auto_login=*/true);
        QVERIFY(frame != nullptr);
        // The notice has to exist before the click below, because the click already asks the
        // server for the list.
        if (command == "mysendbtn") {
            // One notice of the account's own, which "我的发布" then lists.
            QCOMPARE(admin("/admin/publish", {{"account", "demo"},
                                              {"city", "杭州"},
                                              {"type", "1"},
                                              {"message", "杭州到长沙 钢材30吨"},
                                              {"phone", "13800000000"}}),
                     200);
        }
        frame->click(command);
        if (command == "menu_title_about") {
            // For a window that is already open, open_window() returns that same window, which
            // gives the test its pointer without a search.
            QWidget* about = desk.context().navigator.open_window("about", frame);
            QVERIFY(about != nullptr);
            QCOMPARE(about->windowTitle(), QStringLiteral("关于我们"));
            QVERIFY(about->isVisible());
            frame->click(command);  // open already: raised, not opened twice
            QCOMPARE(desk.context().navigator.open_window("about", frame), about);
        } else if (command == "menu_title_update") {
            // No update was handed over on this desk, so the command reports the newest version
            // and the window stays open.
            QCOMPARE(prompter_.shown.size(), std::size_t(1));
            QCOMPARE(prompter_.shown[0].text, QStringLiteral("您当前使用的软件已经是最新版本。"));
        } else if (command == "menu_searchsound") {
            // The setting starts as on: the first click stores 0 and the second stores 1 again.
            QCOMPARE(desk.count("select isplaysound from Account_tbl where username='demo'"), 0);
            frame->click(command);
            QCOMPARE(desk.count("select isplaysound from Account_tbl where username='demo'"), 1);
        } else if (command == "menu_user_cancelautologin") {
            QCOMPARE(desk.count("select isautologin from Account_tbl where username='demo'"), 0);
        } else if (command == "mysendbtn") {
            QVERIFY(frame->control("searchpanle")->isVisible());
            QVERIFY(label_text(frame, "txtsearchnotify").contains(QStringLiteral("我的发布")));
            // The search panel serves ordinary searches too, so the client must also know that
            // this query asks for the account's own messages.
            QVERIFY(desk.client->is_my_messages_query());
            QVERIFY(wait_until([&] { return frame->search_count() > 0; }));
            // Closing the panel is remembered for the next start.
            frame->click("closesearchbtn");
            // isHidden() tells whether the panel itself was hidden, independent of whether the
            // main window is on the screen.
            QVERIFY(frame->control("searchpanle")->isHidden());
            // Counts the rows that hold this value, so the setting must be stored exactly once and
            // not once per click.
            QCOMPARE(desk.count("select count(*) from Setting2_tbl where setname='ShowSearchPanel' "
                                "and setvalue='false'"),
                     1);
        } else if (command == "closesearchbtn") {
            QVERIFY(frame->control("searchpanle")->isHidden());
            // isVisibleTo(frame) asks whether the list would be seen if the frame were shown, so
            // the result does not depend on the state of the frame itself.
            QVERIFY(frame->master()->isVisibleTo(frame));
        } else if (command == "maxsearchbtn") {
            // At its full size the search panel takes the place of the live list; the second click
            // must bring the list back.
            QVERIFY(frame->master()->isHidden());
            frame->click(command);
            QVERIFY(!frame->master()->isHidden());
        } else if (command == "leftvisiblebtn") {
            QVERIFY(frame->control("leftpanel")->isHidden());
            // The tooltip names the next step, so it has to change together with the panel.
            QCOMPARE(frame->control(command)->toolTip(), QStringLiteral("显示左边栏"));
            frame->click(command);
            QVERIFY(!frame->control("leftpanel")->isHidden());
            QCOMPARE(frame->control(command)->toolTip(), QStringLiteral("隐藏左边栏"));
        }
        delete frame;
    }

    void menus_show_their_items_and_state() {
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        // The state is changed before the menu is made, since make_menu() builds a new menu that
        // takes its check marks from the current state.
        frame->click("menu_goodmsg");
        std::unique_ptr<QMenu> view = frame->make_menu("menuview");
        // Finds an item by its object name and not by its text, so a changed caption does not
        // break the lookup. An unknown name gives null.
        auto action = [](QMenu* menu, const char* name) {
            return menu->findChild<QAction*>(QString::fromLatin1(name));
        };
        QVERIFY(action(view.get(), "menu_goodmsg")->isChecked());
        QVERIFY(!action(view.get(), "menu_allmsg")->isChecked());
        QVERIFY(action(view.get(), "menu_searchsound")->isCheckable());
        // Items with a window open it; items whose window is not there yet say so.
        std::unique_ptr<QMenu> sys = frame->make_menu("menusys");
        QVERIFY(action(sys.get(), "menu_title_setting")->isEnabled());
        // The rule for buttons holds for these five menus too: an item in the action table is
        // enabled, and any other is disabled and has a tooltip.
        for (const char* button : {"mgrbtn", "menusys", "menusend", "menutool", "menufind"}) {
            std::unique_ptr<QMenu> menu = frame->make_menu(QString::fromLatin1(button));
            for (QAction* item : menu->actions()) {
                if (item->isSeparator()) continue;
                const QString name = item->objectName();
                if (frame->menu_items().has(name)) {
                    QVERIFY2(item->isEnabled(), qPrintable(name));
                } else {
                    QVERIFY2(!item->isEnabled() && !item->toolTip().isEmpty(), qPrintable(name));
                }
            }
        }
        // The help menu's three address lines.
        std::unique_ptr<QMenu> help = frame->make_menu("menuhelp");
        // The local and the public address differ from one computer to another, so only the
        // beginning of those lines is checked. The remote one is the test server on this computer
        // and can be compared in full.
        QVERIFY(
            action(help.get(), "menu_help_localip")->text().startsWith(QStringLiteral("内网IP:")));
        QVERIFY(action(help.get(), "menu_help_internetip")
                    ->text()
                    .startsWith(QStringLiteral("公网IP:")));
        QCOMPARE(action(help.get(), "menu_help_serverip")->text(),
                 QStringLiteral("远程IP:127.0.0.1"));
        delete frame;
    }

    void a_new_version_restarts_the_program() {
        Desk desk(sotp_port(), probe_port());
        // A client started with a settings file: the restart after the update gets it too.
        desk.context().update = std::make_shared<UpdateState>(
            std::vector<std::string>{"--config", "/etc/kemo/kemo.ini"});
        // Marks the new version as handed to the updater before the login, so the event below
        // finds the update ready.
        desk.context().update->set_launched();
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        // Event 104 needs no number or row: it tells the window that a new version is there.
        post_app_event(frame, 104);
        // The window closes by itself for the restart, which is why this test does not delete the
        // frame at its end.
        QVERIFY(wait_until([&] { return frame == nullptr; }));
        QCOMPARE(prompter_.shown.size(), std::size_t(1));
        QCOMPARE(prompter_.shown[0].text,
                 QStringLiteral("发现有新版本的客户端，软件将立即升级并重启！"));
        QFile marker(desk.dir.filePath("restart.lock"));
        QVERIFY(marker.open(QIODevice::ReadOnly));
        // The marker starts with the word "lock", followed by one start argument per line and no
        // line break at the end. The order must stay as it is, or the path would no longer follow
        // --config.
        QCOMPARE(marker.readAll(), QByteArray("lock\n--config\n/etc/kemo/kemo.ini"));
        QVERIFY(!desk.client->is_logged_in());
    }

    void a_downloaded_update_is_offered_by_the_update_command() {
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        // The update thread has handed a verified new version to the updater.
        desk.context().update->set_launched();
        // Here no event announces the update; the user's command finds it. The box therefore asks
        // whether to upgrade, where the event's box states that it will happen at once.
        frame->click("menu_title_update");
        QVERIFY(wait_until([&] { return frame == nullptr; }));
        QCOMPARE(prompter_.shown.size(), std::size_t(1));
        QCOMPARE(prompter_.shown[0].text,
                 QStringLiteral("发现有新版本的客户端，是否需要立即升级！"));
        QFile marker(desk.dir.filePath("restart.lock"));
        QVERIFY(marker.open(QIODevice::ReadOnly));
        // This client was started without arguments, so the marker holds the bare word with no
        // line break.
        QCOMPARE(marker.readAll(), QByteArray("lock"));
        QVERIFY(!desk.client->is_logged_in());
    }

    void logout_and_back() {
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        // A menu shows the state at the time it was made. This one dates from before the logout,
        // so the test has to make a new one later to see the re-login item enabled.
        std::unique_ptr<QMenu> user = frame->make_menu("usermenu");
        QVERIFY(!user->findChild<QAction*>("menu_user_relogin")->isEnabled());  // logged in
        frame->click("menu_user_logout");
        QCOMPARE(label_text(frame, "txtusername"), QStringLiteral("未登录"));
        // The name in the window and the session in the client are checked apart, since clearing
        // the label alone would not end the session.
        QVERIFY(!desk.client->is_logged_in());
        QCOMPARE(desk.client->get_session_id(), std::string());
        // The way back: the re-login window from the user menu.
        user = frame->make_menu("usermenu");
        // Looked up in the newly made menu; the action belongs to that menu and goes when the
        // pointer "user" is replaced.
        QAction* relogin = user->findChild<QAction*>("menu_user_relogin");
        QVERIFY(relogin->isEnabled());
        relogin->trigger();
        QVERIFY(wait_until([&] { return frame->relogin_window() != nullptr; }));
        QPointer<LoginDialog> dialog = frame->relogin_window();
        QPointer<MainFrame> fresh;
        // As in the re-login test above, the signal hands over the new main window, and the old
        // one goes afterwards.
        connect(dialog, &LoginDialog::main_window_opened, this,
                [&fresh](QWidget* window) { fresh = qobject_cast<MainFrame*>(window); });
        type_in(*dialog, "demo", "demo123");
        dialog->click("loginbtn");
        QVERIFY(wait_until([&] { return fresh != nullptr && fresh->master()->total() > 0; }));
        QVERIFY(desk.client->is_logged_in());
        // The logged-out window is replaced and deletes itself, so only the new one is left for
        // the test to delete.
        QVERIFY(wait_until([&] { return frame == nullptr; }));
        delete fresh;
    }

    void screenshot_of_a_filled_live_list() {
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        for (int i = 0; i < 30; ++i) {
            // The type alternates between 2 and 1, so both kinds of row get into the picture. The
            // number in text and telephone makes the rows distinct: i = 5 gives 13800001005.
            QCOMPARE(admin("/admin/publish",
                           {{"account", ""},
                            {"type", i % 2 ? "1" : "2"},
                            {"city", "杭州"},
                            {"from", "杭州"},
                            {"message", "杭州发上海 冷链 第" + std::to_string(i) + "车"},
                            {"phone", "1380000" + std::to_string(1000 + i)}}),
                     200);
        }
        const int expected = 30;
        // Empty slots return null and are not counted. The test waits for at least 30 filled
        // slots, because rows from the first page may be among them.
        QVERIFY(wait_until([&] {
            int rows = 0;
            for (int i = 0; i < frame->master()->slot_count(); ++i) {
                rows += frame->master()->row_at(i) != nullptr;
            }
            return rows >= expected;
        }));
        frame->showNormal();
        frame->resize(1280, 800);
        // Gives the resized window time to lay itself out and paint before the picture is taken.
        QTest::qWait(100);
        QImage shot = frame->grab().toImage();
        const QString path = QStringLiteral(KEMO_ARTEFACT_DIR "/main_window.png");
        QVERIFY(shot.save(path));
        // A second picture, of the list alone, so that the colours of the title and the buttons
        // cannot make an empty list look filled.
        QImage list = frame->master()->grab().toImage();
        // Painted rows: many distinct colours, and the counter text is there.
        std::set<QRgb> colours;
        // Every second pixel in both directions, a quarter of them, is enough to collect the
        // colours and keeps the loop short.
        for (int y = 0; y < list.height(); y += 2) {
            for (int x = 0; x < list.width(); x += 2) colours.insert(list.pixel(x, y));
        }
        // An empty list would show hardly more than its background; text, icons and smoothed edges
        // bring in many more than 20 colours.
        QVERIFY2(colours.size() > 20, qPrintable(QString::number(colours.size())));
        QVERIFY(label_text(frame, "txtcurcitycounter").contains(QStringLiteral("条信息")));
        delete frame;
    }
};

}  // namespace kemo

KEMO_TEST_MAIN(kemo::MainWindowTest)
#include "main_window_test.moc"
