// The login window against a reference server on ephemeral loopback ports: what it
// remembers, what it refuses, the server's answers, its look, and what screen readers see.
#include <httplib.h>

#include <QAccessible>
#include <QCheckBox>
#include <QDesktopServices>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <climits>
#include <set>

#include "clientcomm/response.h"
#include "db/cppsqlite3_query.h"
#include "dev_server.h"
#include "fake_sotp_server.h"
#include "info/city_list.h"
#include "test_main.h"
#include "ui/detail/detail_dialog.h"
#include "ui/framework/app_event.h"
#include "ui/framework/program_icon.h"
#include "ui/list/message_element.h"
#include "ui/list/message_list.h"
#include "ui/login/login_dialog.h"
#include "ui/main/app_tabs.h"
#include "ui/main/count_scaling.h"
#include "ui/main/main_frame.h"
#include "ui/main/tab_accessible.h"
#include "ui/navigator.h"
#include "ui/widgets/plain_text.h"
#include "ui/widgets/rich_button.h"
#include "ui/widgets/rich_label.h"
#include "window_test_base.h"

namespace kemo {

using namespace test;

// Drives the login window, and the main window, detail view and tabs reached through it, against a
// reference or a scripted server. A test makes a Desk, which supplies the database, the client and
// the window context, opens a LoginDialog on it and works its controls by name. What the dialog
// refuses itself is in prompter_ as soon as the click returns; what the server decides comes
// later, so those tests wait for a message or for opened_main_window(). The Desk is declared
// before the dialog and so outlives it. Tests that reach a main window delete it themselves before
// the Desk goes.
class LoginWindowTest : public WindowTestBase {
    Q_OBJECT
  private slots:
    void first_start_with_an_empty_database() {
        Desk desk(sotp_port(), probe_port());
        LoginDialog dialog(desk.context(), QString(), 0);
        dialog.show();
        QVERIFY(login_window_open());
        // An empty database has no remembered account, so both edits are blank and just the
        // agreement box starts ticked.
        QCOMPARE(qobject_cast<QLineEdit*>(dialog.control("useredit"))->text(), QString());
        QCOMPARE(qobject_cast<QLineEdit*>(dialog.control("pwdedit"))->text(), QString());
        QVERIFY(!dialog.is_checked("savepwdchk"));
        QVERIFY(!dialog.is_checked("autologinchk"));
        QVERIFY(dialog.is_checked("agreementchk"));
        auto* save = qobject_cast<CRichLabel*>(dialog.control("savepwdchk"));
        QCOMPARE(save->text(), unchecked_text("记住我的帐号"));
        QCOMPARE(qobject_cast<CRichLabel*>(dialog.control("loginbtn"))->text(),
                 test::kIdleLoginCaption);
        // How the window looks, for a person to check.
        QVERIFY(
            dialog.grab().toImage().save(QStringLiteral(KEMO_ARTEFACT_DIR "/login_window.png")));

        // The boxes depend on each other.
        dialog.click("autologinchk");
        // Automatic login needs a remembered account. Ticking it therefore ticks the remember box
        // too, and clearing the remember box clears automatic login, so "automatic without
        // remembered" cannot be reached by clicking.
        QVERIFY(dialog.is_checked("savepwdchk"));
        QCOMPARE(save->text(), checked_text("记住我的帐号"));
        dialog.click("savepwdchk");
        QVERIFY(!dialog.is_checked("autologinchk"));

        // Keys: Escape does not close the window; Enter goes to the first empty box and
        // sends nothing.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
        auto* user = qobject_cast<QLineEdit*>(dialog.control("useredit"));
        auto* password = qobject_cast<QLineEdit*>(dialog.control("pwdedit"));
        // The focus starts in the second box on purpose: going back to the user name shows that
        // Enter looks for the first empty box and does not simply move on to the next one.
        password->setFocus();
        QTest::keyClick(&dialog, Qt::Key_Return);
        QCOMPARE(dialog.focusWidget(), user);
        user->setText("demo");
        QTest::keyClick(&dialog, Qt::Key_Return);
        QCOMPARE(dialog.focusWidget(), password);
        // Enter with an empty box just moves the focus. A click on the login button in the same
        // state shows a message instead, as the refusal test below expects.
        QVERIFY(prompter_.shown.empty());
        QVERIFY(!desk.client->is_logged_in());
    }

    void declares_its_controls() {
        Desk desk(sotp_port(), probe_port());
        LoginDialog dialog(desk.context(), QString(), 0);
        // A lower bound, so that new controls can be added without touching this test.
        QVERIFY(dialog.controls().controls().size() >= 7);
    }

    // Qt Test runs this table for the test of the same name without _data. Each row breaks one
    // condition and meets the others, so the message can be traced to that condition.
    void login_refusals_before_anything_is_sent_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("agreement");
        QTest::addColumn<QString>("message");
        QTest::newRow("agreement") << "demo"
                                   << "demo123" << false << "无法完成登录，请先接受《用户协议》";
        QTest::newRow("no user") << ""
                                 << "demo123" << true << "请输入用户名";
        QTest::newRow("no password") << "demo"
                                     << "" << true << "请输入密码";
    }

    void login_refusals_before_anything_is_sent() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, agreement);
        QFETCH(QString, message);
        Desk desk(sotp_port(), probe_port());
        LoginDialog dialog(desk.context(), QString(), 0);
        dialog.show();
        // The box starts ticked, so one click clears it.
        if (!agreement) dialog.click("agreementchk");
        type_in(dialog, user, password);
        dialog.click("loginbtn");
        // There is no wait between the click and this check: the refusal has to come from the
        // dialog itself, within the click, and exactly once.
        QCOMPARE(prompter_.shown.size(), std::size_t(1));
        QCOMPARE(prompter_.shown[0].caption, QStringLiteral("提示"));
        QCOMPARE(prompter_.shown[0].text, message);
        // The button stays usable, so the user can correct the entry and try again.
        QVERIFY(dialog.control("loginbtn")->isEnabled());
        // A refused attempt must not leave an account row behind either.
        QCOMPARE(desk.count("select count(*) from Account_tbl"), 0);
    }

    // The row names begin with the server's result code. A wrong password and an unknown account
    // both give 11 and the same text, so the message does not tell whether the account exists.
    // Code 12 gets a different text.
    void login_failures_show_the_server_result_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("message");
        QTest::newRow("11 wrong password") << "demo2"
                                           << "wrong"
                                           << "提示"
                                           << "用户名或密码错误！";
        QTest::newRow("11 unknown account") << "nobody"
                                            << "demo123"
                                            << "提示"
                                            << "用户名或密码错误！";
        QTest::newRow("12 locked") << "locked"
                                   << "demo123"
                                   << "提示"
                                   << "您的网络异常，请检查您的网络，在确保网络畅通之后重新登陆。";
    }

    void login_failures_show_the_server_result() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, caption);
        QFETCH(QString, message);
        Desk desk(sotp_port(), probe_port());
        LoginDialog dialog(desk.context(), QString(), 0);
        dialog.show();
        type_in(dialog, user, password);
        dialog.click("loginbtn");
        auto* button = qobject_cast<CRichLabel*>(dialog.control("loginbtn"));
        // Checked right after the click, before the test waits for the answer. The busy state has
        // to be set within the click, or a second click could start another login.
        QVERIFY(!button->isEnabled());
        QCOMPARE(button->text(), QStringLiteral("{f 微软雅黑 14}{c #FFFFFF}正在登录中{/c}{/f}"));
        QVERIFY(wait_until([&] { return !prompter_.shown.empty(); }));
        QCOMPARE(prompter_.shown[0].caption, caption);
        QCOMPARE(prompter_.shown[0].text, message);
        // A failed login has to undo the busy state, both the disabled button and its caption, or
        // the user could not try again.
        QVERIFY(button->isEnabled());
        QCOMPARE(button->text(), test::kIdleLoginCaption);
        QVERIFY(dialog.opened_main_window() == nullptr);
    }

    void login_through_the_probed_server_list() {
        // As the program starts: no address typed, the deployment's servers are probed.
        Desk desk(sotp_port(), probe_port(), /*probing=*/true);
        LoginDialog dialog(desk.context(), QString(), 0);
        dialog.show();
        // The edits are filled directly, not through type_in, and the address box is left alone.
        // The login can then reach a server only through the probed list.
        qobject_cast<QLineEdit*>(dialog.control("useredit"))->setText("demo2");
        qobject_cast<QLineEdit*>(dialog.control("pwdedit"))->setText("demo123");
        dialog.click("loginbtn");
        QVERIFY(wait_until([&] { return dialog.opened_main_window() != nullptr; }));
        QVERIFY(prompter_.shown.empty());
        // The main window goes while the dialog and the Desk it works on still exist.
        delete dialog.opened_main_window();
    }

    void login_refused_for_an_account_in_use() {
        // Two Desks stand for two running programs. The first stays logged in as "single" until
        // the second has been refused, which is why its main window is deleted last.
        Desk first(sotp_port(), probe_port());
        QPointer<MainFrame> frame = log_in(first, "single");
        QVERIFY(frame != nullptr);
        Desk second(sotp_port(), probe_port());
        LoginDialog dialog(second.context(), QString(), 0);
        dialog.show();
        type_in(dialog, "single", "demo123");
        dialog.click("loginbtn");
        QVERIFY(wait_until([&] { return !prompter_.shown.empty(); }));
        QCOMPARE(prompter_.shown[0].text, QStringLiteral("此帐号已登录！"));
        delete frame;
    }

    void repeated_failures_show_the_server_message() {
        Desk desk(sotp_port(), probe_port());
        LoginDialog dialog(desk.context(), QString(), 0);
        dialog.show();
        // No other test in this class uses the account "tester", so the failures collected here do
        // not disturb their logins.
        type_in(dialog, "tester", "wrong");
        // The test does not fix how many failures the server accepts: it tries up to 12 times and
        // stops once the caption changes from 提示 to 错误. If that never happens, the checks after
        // the loop fail on the last message.
        for (int attempt = 0; attempt < 12; ++attempt) {
            // The wait below ends as soon as a message is there, so the one from the previous
            // attempt has to be removed first.
            prompter_.shown.clear();
            dialog.click("loginbtn");
            QVERIFY(wait_until([&] { return !prompter_.shown.empty(); }));
            if (prompter_.shown[0].caption == QStringLiteral("错误")) break;
        }
        QCOMPARE(prompter_.shown[0].caption, QStringLiteral("错误"));
        QCOMPARE(prompter_.shown[0].text, QStringLiteral("密码错误次数过多，请稍后再试"));
    }

    void remembered_account_and_automatic_login() {
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> frame = log_in(desk, "demo", /*auto_login=*/true);
        QVERIFY(frame != nullptr);
        {
            // The newest account comes first. The surrounding block ends the query before the
            // update below writes to the same table.
            CppSQLite3Query row = desk.db.exec_query("select * from Account_tbl order by id desc");
            QVERIFY(!row.eof());
            QCOMPARE(row.get_string_field("username"), std::string("demo"));
            QCOMPARE(row.get_string_field("password"), std::string("demo123"));
            QCOMPARE(row.get_int_field("isautologin"), 1);
            // This and the next two values are not entered by the test; they are what a new
            // account row starts with.
            QCOMPARE(row.get_int_field("isonlyemergency"), 2047);
            QCOMPARE(row.get_int_field("isshowtel"), 1);
            QCOMPARE(row.get_int_field("isplaysound"), 1);
        }
        // The title and the number 7 act as markers: they are written straight into the table, and
        // the logins below must carry them along instead of writing the starting values back.
        desk.db.exec_dml("update Account_tbl set maintitle='车队一号', resendnum=7");
        delete frame;
        // Deleting the window and stopping the client ends the first session. The Desk and its
        // database stay, so the next dialog finds what this session stored.
        desk.client->stop();

        // The next start logs in by itself, with the button left idle.
        desk.reconnect(sotp_port(), probe_port());
        {
            LoginDialog dialog(desk.context(), QString(), 0);
            dialog.show();
            QCOMPARE(qobject_cast<QLineEdit*>(dialog.control("useredit"))->text(), QString("demo"));
            QCOMPARE(qobject_cast<QLineEdit*>(dialog.control("pwdedit"))->text(),
                     QString("demo123"));
            QVERIFY(dialog.is_checked("savepwdchk") && dialog.is_checked("autologinchk"));
            QCOMPARE(qobject_cast<CRichLabel*>(dialog.control("loginbtn"))->text(),
                     test::kIdleLoginCaption);
            // Nothing is clicked in this block, so the main window can only come from the stored
            // automatic login.
            QVERIFY(wait_until([&] { return dialog.opened_main_window() != nullptr; }));
            frame = main_window_of(dialog);
            // The marker title written above shows up in the main window, so the automatic login
            // loaded the stored account values.
            QVERIFY(label_text(frame, "MainTitle").contains(QStringLiteral("车队一号")));
            delete frame;
            desk.client->stop();
        }

        // Logging in by button keeps the account's values; without "remember" the password
        // is not kept and the next start does not log in.
        desk.reconnect(sotp_port(), probe_port());
        // With the flag still set, the next dialog would log in by itself and the button would not
        // be what is tested.
        desk.db.exec_dml("update Account_tbl set isautologin=0");
        {
            LoginDialog again(desk.context(), QString(), 0);
            again.show();
            QVERIFY(again.is_checked("savepwdchk"));
            type_in(again, "demo", "demo123");
            // The stored account left this box ticked, so the click clears it and the login runs
            // without "remember".
            again.click("savepwdchk");
            again.click("loginbtn");
            QVERIFY(wait_until([&] { return again.opened_main_window() != nullptr; }));
            delete again.opened_main_window();
        }
        // Still one row after three logins of the same account: a repeated login updates its row
        // and does not add another.
        QCOMPARE(desk.count("select count(*) from Account_tbl"), 1);
        QCOMPARE(desk.count("select resendnum from Account_tbl"), 7);
        QCOMPARE(desk.count("select isautologin from Account_tbl"), 0);
        // Not remembering empties the password but keeps the row, which is why the marker values
        // above survive.
        QCOMPARE(desk.count("select count(*) from Account_tbl where password=''"), 1);
        QCOMPARE(main_title(), std::string("车队一号"));
    }

    void a_login_refused_without_words_stops_the_session() {
        // The scripted server sends nothing but what the test tells it to, so it can give a
        // refusal that carries no message text.
        testing::FakeSotpServer fake;
        Desk desk(fake.port(), 0);
        LoginDialog dialog(desk.context(), QString(), 0);
        dialog.show();
        type_in(dialog, "demo", "demo123");
        dialog.click("loginbtn");
        // The answer is sent only once the login request has arrived; before that the client would
        // have no request it could belong to.
        QVERIFY(fake.wait_for_api("AccRegister").has_value());
        // The 5 at the end of the first line is the result code. As no text comes with it, the
        // dialog makes its own message and puts the code in: （错误代码：5）.
        fake.send("CALL SOTP/2.0 5\nCid: 2\nSign: 1\n");
        QVERIFY(wait_until([&] { return !prompter_.shown.empty(); }));
        QCOMPARE(prompter_.shown[0].caption, QStringLiteral("提示"));
        QCOMPARE(prompter_.shown[0].text,
                 QStringLiteral("登录失败（错误代码：5），请稍后重新登录。"));
        auto* button = qobject_cast<CRichLabel*>(dialog.control("loginbtn"));
        QVERIFY(button->isEnabled());
        QCOMPARE(button->text(), test::kIdleLoginCaption);
        // The refused login must leave no credentials in the client, as it could otherwise use
        // them to log in again by itself.
        QVERIFY(!desk.client->has_credentials());
        // The session stays stopped: no reconnection, no login by itself, no main window.
        fake.drop_connections();
        // That nothing happens cannot be waited for as a condition, so a fixed time is given for
        // an unwanted reconnection. One would raise the connection count from 1 to 2.
        QTest::qWait(400);
        QCOMPARE(fake.connections(), 1);
        QVERIFY(dialog.opened_main_window() == nullptr);
    }

    void check_boxes_show_a_tick_when_ticked() {
        Desk desk(sotp_port(), probe_port());
        LoginDialog dialog(desk.context(), QString(), 0);
        dialog.show();
        // The pixels are compared only after the window is really on screen, with its layout done.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto tick_pixels = [&](const char* name) {
            QImage image = dialog.control(name)->grab().toImage();
            int blue = 0;
            for (int y = 0; y < image.height(); ++y) {
                // Just the first 21 columns are counted, where the box stands, so blue in the
                // caption cannot pass for a tick. The minimum keeps the loop inside a narrower
                // picture.
                for (int x = 0; x < std::min(21, image.width()); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // The comparison adds 1 or 0. A strong blue such as (30, 100, 220) counts;
                    // white fails on its red part and black on its blue part.
                    blue += c.blue() > 150 && c.red() < 80 && c.green() < 130;
                }
            }
            return blue;
        };
        QVERIFY(dialog.is_checked("agreementchk"));
        QVERIFY(!dialog.is_checked("autologinchk"));
        // A ticked box needs at least 8 blue pixels, which leaves room for smoothing, while an
        // unticked one must have exactly none. The last step takes one box from 0 to 8 or more, so
        // the blue has to come from the tick.
        QVERIFY2(tick_pixels("agreementchk") >= 8, "a ticked box shows no tick");
        QCOMPARE(tick_pixels("autologinchk"), 0);
        dialog.click("autologinchk");
        QVERIFY(tick_pixels("autologinchk") >= 8);
    }

    // Walks one session as a screen reader would: login window, main window, live list, detail
    // view and tab strip. The steps build on each other, since the login opens the main window,
    // the published notice becomes the top row and that row leads to the detail view, so their
    // order cannot be changed. The tree is collected again for each window and after the tabs have
    // been added.
    void accessible_tree_of_the_login_and_main_windows() {
        Desk desk(sotp_port(), probe_port());
        LoginDialog dialog(desk.context(), QString(), 0);
        dialog.show();
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&dialog);
        QVERIFY(window != nullptr);
        QCOMPARE(window->role(), QAccessible::Dialog);
        QCOMPARE(window->text(QAccessible::Name), QStringLiteral("登录"));
        auto tree = accessible_tree(window);
        // The unnamed controls are joined into the failure text, so a failing run tells which ones
        // lack a name.
        QVERIFY2(unnamed_controls(tree).isEmpty(), qPrintable(unnamed_controls(tree).join("; ")));

        // Edits are named by the label beside them or by the layout.
        struct Expected {
            const char* name;
            QAccessible::Role role;
            const char* spoken;
        };
        // Each entry gives the control's object name, its role and the name that is read out. The
        // texts are plain UTF-8 literals, hence fromUtf8 in the comparison.
        const Expected login_controls[] = {
            {"useredit", QAccessible::EditableText, "帐号"},
            {"pwdedit", QAccessible::EditableText, "密码"},
            {"ipedit", QAccessible::EditableText, "服务器地址"},
            {"onlythisip", QAccessible::CheckBox, "只用此地址"},
            {"savepwdchk", QAccessible::CheckBox, "记住我的帐号"},
            {"autologinchk", QAccessible::CheckBox, "自动登录"},
            {"agreementchk", QAccessible::CheckBox, "已阅读并同意"},
            {"agreementbtn", QAccessible::PushButton, "《用户协议》"},
            {"showipbtn", QAccessible::PushButton, "设置"},
            {"closebtn", QAccessible::PushButton, "关闭"},
            {"loginbtn", QAccessible::PushButton, "登 录"},
            {"LoginLogo", QAccessible::StaticText, "登录图片"},
        };
        for (const Expected& e : login_controls) {
            QAccessibleInterface* node = node_of(tree, e.name);
            QVERIFY2(node != nullptr, e.name);
            QCOMPARE(node->role(), e.role);
            QCOMPARE(node->text(QAccessible::Name), QString::fromUtf8(e.spoken));
        }
        QVERIFY(node_of(tree, "pwdedit")->state().passwordEdit);
        QVERIFY(node_of(tree, "ipedit")->state().invisible);  // its panel is closed

        // The check boxes tell their state and are operated like a click (once the call
        // has returned, as every action is).
        QAccessibleInterface* save = node_of(tree, "savepwdchk");
        QAccessibleInterface* automatic = node_of(tree, "autologinchk");
        QVERIFY(node_of(tree, "agreementchk")->state().checked);
        QVERIFY(!save->state().checked && !automatic->state().checked);
        QAccessibleActionInterface* toggle = automatic->actionInterface();
        QVERIFY(toggle != nullptr);
        toggle->doAction(toggle->toggleAction());
        QVERIFY(wait_until([&] { return dialog.is_checked("autologinchk"); }));
        // The action follows the same rule as a mouse click: ticking automatic login ticks the
        // remember box as well.
        QVERIFY(dialog.is_checked("savepwdchk"));
        QVERIFY(automatic->state().checked && save->state().checked);
        QAccessibleActionInterface* open_ip = node_of(tree, "showipbtn")->actionInterface();
        open_ip->doAction(open_ip->pressAction());
        QVERIFY(wait_until([&] { return !node_of(tree, "ipedit")->state().invisible; }));

        // The login button reads its busy text while the login runs.
        type_in(dialog, "demo", "demo123");
        QAccessibleInterface* login = node_of(tree, "loginbtn");
        login->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // The wait also ends when the main window is already open. If the busy text was missed,
        // the comparison below then fails with the name it found, not after a full timeout.
        QVERIFY(wait_until([&] {
            return login->text(QAccessible::Name) == QStringLiteral("正在登录中") ||
                   dialog.opened_main_window() != nullptr;
        }));
        QCOMPARE(login->text(QAccessible::Name), QStringLiteral("正在登录中"));
        QVERIFY(login->state().disabled);
        QVERIFY(wait_until([&] { return dialog.opened_main_window() != nullptr; }));
        QPointer<MainFrame> frame = main_window_of(dialog);
        // The list fills after the window opens. Without this wait the count taken below could be
        // 0, and the first rows to arrive would be mistaken for the published notice.
        QVERIFY(wait_until([&] { return frame->master()->total() > 0; }));

        // The main window: its title, every control named, the program icon.
        CMessageListUI* master = frame->master();
        const int before = frame->live_count();
        const std::string text = "无锡到合肥 高栏 13米 明早装";
        // 200 only says that the server accepted the notice. It reaches the window over the
        // client's own connection a little later, hence the wait for one more live row.
        QCOMPARE(admin("/admin/publish", {{"account", "demo2"},
                                          {"type", "1"},
                                          {"city", "杭州"},
                                          {"from", "杭州"},
                                          {"message", text},
                                          {"phone", "13800000002"}}),
                 200);
        QVERIFY(wait_until([&] { return frame->live_count() == before + 1; }));
        master->grab();  // a paint lays out the rows on screen
        QCoreApplication::processEvents();
        // QIcon has no comparison of its own, so both icons are drawn at 16 pixels and the
        // pictures are compared.
        QCOMPARE(frame->windowIcon().pixmap(16).toImage(), program_icon().pixmap(16).toImage());
        window = QAccessible::queryAccessibleInterface(frame);
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Tarvo2016"));
        tree = accessible_tree(window);
        QVERIFY2(unnamed_controls(tree).isEmpty(), qPrintable(unnamed_controls(tree).join("; ")));
        const Expected main_controls[] = {
            {"Master", QAccessible::List, "即时信息"},
            {"Search", QAccessible::List, "搜索结果"},
            {"gamelist", QAccessible::Tree, "城市和应用"},
            {"searchLTLbtn", QAccessible::PushButton, "零坦"},  // a mark-up caption
            {"leftvisiblebtn", QAccessible::PushButton, "隐藏左边栏"},
            {"realbtn", QAccessible::PushButton, "即时信息"},
        };
        for (const Expected& e : main_controls) {
            QAccessibleInterface* node = node_of(tree, e.name);
            QVERIFY2(node != nullptr, e.name);
            QCOMPARE(node->role(), e.role);
            QCOMPARE(node->text(QAccessible::Name), QString::fromUtf8(e.spoken));
        }
        // The number in the counter changes with the notices, so the expected name is worked out
        // from the label's current mark-up. The next line makes sure that the text is not just
        // empty on both sides.
        QCOMPARE(node_of(tree, "txtcurcitycounter")->text(QAccessible::Name),
                 markup_to_plain_text(label_text(frame, "txtcurcitycounter")));
        QVERIFY(node_of(tree, "txtcurcitycounter")->text(QAccessible::Name).endsWith("条信息"));

        // The live list: its rows on screen as list items, the new notice on top.
        QAccessibleInterface* list = node_of(tree, "Master");
        QVERIFY(list->childCount() >= 2);
        QAccessibleInterface* top = list->child(0);
        QCOMPARE(top->role(), QAccessible::ListItem);
        // The newest row is last in the array but first on screen: with 5 slots, child 0 of the
        // list is slot 4.
        CMessageElementUI* top_row = master->row_at(master->slot_count() - 1);
        QCOMPARE(top_row->record.Message, text);
        QVERIFY2(top->text(QAccessible::Name).contains(QString::fromStdString(text)),
                 qPrintable(top->text(QAccessible::Name)));
        // The name is the whole row text without its mark-up, not just the message, so it says
        // what a sighted user sees in the row.
        QCOMPARE(top->text(QAccessible::Name), markup_to_plain_text(top_row->row_text()));
        int rows = 0;
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface* item = list->child(i);
            // The list can have children that are not rows. They are skipped here, so the count
            // below compares rows with rows.
            if (item->role() != QAccessible::ListItem) continue;
            ++rows;
            QVERIFY(!item->text(QAccessible::Name).isEmpty());
            // Accessible rectangles are in screen coordinates, so the list's own area is mapped
            // there first. Touching it is enough, as a row at the edge may be partly cut off.
            QVERIFY(
                QRect(master->mapToGlobal(QPoint(0, 0)), master->size()).intersects(item->rect()));
        }
        QCOMPARE(rows, master->visible_count());

        // Its action opens the row as a double-click does.
        QSignalSpy spy(master, &CMessageListUI::notify);
        QVERIFY(!top->state().selected);
        top->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(wait_until([&] { return top->state().selected; }));
        QCOMPARE(master->get_selected_row(), top_row);
        // The double-click is the last of the three events, so once it has arrived the whole
        // sequence can be compared.
        QVERIFY(wait_until([&] {
            for (const QList<QVariant>& args : spy) {
                if (args.at(0).toString() == QLatin1String("itemdblclick")) return true;
            }
            return false;
        }));
        QStringList sent;
        for (const QList<QVariant>& args : spy) {
            sent << args.at(0).toString();
            // Argument 0 is the event name and argument 3 the row. Selecting is left out of this
            // check; activating and double-clicking must name the row that was acted on.
            if (args.at(0).toString().startsWith(QLatin1String("item")) &&
                args.at(0).toString() != QLatin1String("itemselect")) {
                QCOMPARE(args.at(3).value<CMessageElementUI*>(), top_row);
            }
        }
        // An exact comparison: a repeated, additional or reordered event fails.
        QCOMPARE(sent, (QStringList{"itemselect", "itemactivate", "itemdblclick"}));

        // The detail view it opened reads the notice and the telephone where it shows them;
        // what they are is their description, and the captions label the fields.
        QPointer<DetailDialog> detail =
            qobject_cast<DetailDialog*>(desk.context().navigator.open_window("detail", frame));
        QVERIFY(detail != nullptr);
        window = QAccessible::queryAccessibleInterface(detail);
        QCOMPARE(window->role(), QAccessible::Dialog);
        QCOMPARE(window->text(QAccessible::Name), QStringLiteral("详细信息"));
        tree = accessible_tree(window);
        QVERIFY2(unnamed_controls(tree).isEmpty(), qPrintable(unnamed_controls(tree).join("; ")));
        QAccessibleInterface* notice = node_of(tree, "detail_msg");
        QVERIFY(notice != nullptr);
        QCOMPARE(notice->role(), QAccessible::StaticText);
        QVERIFY2(notice->text(QAccessible::Name).contains(QString::fromStdString(text)),
                 qPrintable(notice->text(QAccessible::Name)));
        QCOMPARE(notice->text(QAccessible::Description), QStringLiteral("信息内容"));
        QAccessibleInterface* phone = node_of(tree, "detail_tel");
        // The telephone may not be there yet when the view opens, so its text is polled.
        QVERIFY(wait_until([&] {
            return phone->text(QAccessible::Name).contains(QStringLiteral("13800000002"));
        }));
        QCOMPARE(phone->text(QAccessible::Description), QStringLiteral("电话"));
        // Follows the label relation from a field to its captions. Comparing the result with a
        // list of one also catches a field that has no caption or two.
        auto labelled_by = [&](const char* field) {
            QStringList captions;
            for (const auto& [caption, relation] :
                 node_of(tree, field)->relations(QAccessible::Label)) {
                captions << caption->text(QAccessible::Name);
            }
            return captions;
        };
        const std::pair<const char*, const char*> fields[] = {
            {"txtFromCity", "出发城市："}, {"txtToCity", "发布到："}, {"txtstate", "信息状态："},
            {"txtSendTime", "发布时间："}, {"userbtn", "信息来源："}, {"Integrity", "诚信等级："}};
        for (const auto& [field, caption] : fields) {
            QVERIFY2(node_of(tree, field) != nullptr, field);
            QCOMPARE(labelled_by(field), QStringList{QString::fromUtf8(caption)});
        }
        // The city that was sent with the published notice above.
        QCOMPARE(node_of(tree, "txtFromCity")->text(QAccessible::Name), QStringLiteral("杭州"));
        QCOMPARE(node_of(tree, "userbtn")->text(QAccessible::Name),
                 QStringLiteral("用户发布,点击查看详细资料"));
        // Closing it with its button: the call returns first, then the window goes.
        QAccessibleActionInterface* close = node_of(tree, "closebtn")->actionInterface();
        close->doAction(close->pressAction());
        // Still visible straight after the action: the window may go only after the call has
        // returned, since the accessible object being called belongs to a control inside it.
        QVERIFY(detail->isVisible());
        // Closing may hide the window or delete it. The QPointer turns null on deletion, so both
        // cases can be tested without touching a dead object.
        QVERIFY(wait_until([&] { return detail.isNull() || !detail->isVisible(); }));

        // The tab strip: the information page's tab and every application's, read by their
        // titles; an application's tab closes by its action.
        AppTabs* tabs = frame->app_tabs();
        QVERIFY(tabs != nullptr);
        const QString base = QStringLiteral("http://127.0.0.1:%1/apps/").arg(http_port());
        // The third argument decides whether the tab can be closed: false here and true for the
        // next one, as the action names below show.
        frame->open_app_tab(QStringLiteral("专线查询"), base + "line.aspx", false, false);
        frame->open_app_tab(QStringLiteral("物流地图"), base + "map.aspx", true, false);
        QAccessibleInterface* row = QAccessible::queryAccessibleInterface(tabs->strip().tabBar());
        QCOMPARE(row->role(), QAccessible::PageTabList);
        QCOMPARE(row->text(QAccessible::Name), QStringLiteral("页面"));
        QStringList titles;
        // A tab bar can have other children than tabs, such as its scroll buttons, so the role is
        // checked first.
        for (int i = 0; i < row->childCount(); ++i) {
            if (row->child(i)->role() == QAccessible::PageTab)
                titles << row->child(i)->text(QAccessible::Name);
        }
        QCOMPARE(titles, (QStringList{"信息", "专线查询", "物流地图"}));
        tree = accessible_tree(QAccessible::queryAccessibleInterface(frame));
        QVERIFY2(unnamed_controls(tree).isEmpty(), qPrintable(unnamed_controls(tree).join("; ")));
        const QString close_tab = TabAccessible::closeAction();
        QVERIFY(!row->child(1)->actionInterface()->actionNames().contains(close_tab));
        QAccessibleActionInterface* map = row->child(2)->actionInterface();
        QVERIFY(map->actionNames().contains(close_tab));
        map->doAction(close_tab);
        // The same rule as for the detail view: right after the action the information page and
        // both applications are still there, and the tab goes only later.
        QCOMPARE(tabs->count(), 3);
        QVERIFY(wait_until([&] { return tabs->count() == 2; }));
        QCOMPARE(tabs->find_tab(QStringLiteral("物流地图")), -1);
        // The remaining tab keeps its place, and the strip's accessible object still gives the
        // right child after the removal.
        QCOMPARE(row->child(1)->text(QAccessible::Name), QStringLiteral("专线查询"));
        delete frame;
    }
};

}  // namespace kemo

KEMO_TEST_MAIN(kemo::LoginWindowTest)
#include "login_window_test.moc"
