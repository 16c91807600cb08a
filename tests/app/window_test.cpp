// The login and main windows against a server on ephemeral loopback ports.
#include <httplib.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QPushButton>
#include <climits>
#include <QImage>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "app/client_startup.h"
#include "clientcomm/cgc_base_client.h"
#include "clientcomm/client_settings.h"
#include "clientcomm/response.h"
#include "db/cppsqlite3_db.h"
#include "db/cppsqlite3_query.h"
#include "db/local_database.h"
#include "dev_server.h"
#include "info/city_list.h"
#include "server_options.h"
#include "ui/framework/app_event.h"
#include "ui/main/count_scaling.h"
#include "ui/login/login_dialog.h"
#include "ui/main/main_frame.h"
#include "ui/list/message_element.h"
#include "ui/list/message_list.h"
#include "ui/widgets/plain_text.h"
#include "ui/framework/program_icon.h"
#include "ui/framework/prompter.h"
#include "ui/widgets/rich_label.h"
#include "app_fixture.h"
#include "fake_sotp_server.h"
#include "ui/widgets/rich_button.h"

namespace kemo {
namespace {

// Looks the control up by name and returns its raw mark-up, so callers compare against strings
// such as "{f 微软雅黑 13}共3条信息{/f}". A missing control, or one that is no CRichLabel, gives an empty
// string: a wait on contains() then keeps polling and a QCOMPARE fails with readable values
// instead of dereferencing null.
QString label_text(MainFrame* frame, const char* name) {
    auto* label = qobject_cast<CRichLabel*>(frame->control(QString::fromLatin1(name)));
    return label != nullptr ? label->text() : QString();
}

// The expected mark-up of a ticked box. It is compared as a whole string, so spaces and the order
// of the tags count.
QString checked_text(const char* label) {
    return QStringLiteral("{l}{i imagelist.checkbox.png 6 0}") + QString::fromUtf8(label) +
           QStringLiteral("{/l}");
}
// The unticked form has {x 21} where the ticked form has the icon; apart from that the two strings
// are built alike, so a comparison shows the state of the box as well as its label.
QString unchecked_text(const char* label) {
    return QStringLiteral("{l}{x 21}") + QString::fromUtf8(label) + QStringLiteral("{/l}");
}

// Counts the automatic re-logins and the city counts that follow them.
class LoginCounter : public CgcClientHandler {
  public:
    // Open notifications are skipped first. Sign 1 with result 0 counts as a successful login, and
    // an answer with sign 3 counts as a city count only once such a login was seen. A count that
    // was already under way before the connection dropped therefore cannot satisfy a test that
    // waits for the one after the re-login.
    void on_message(const IResponse& m) override {
        if (m.is_open()) return;
        if (m.get_sign() == 1 && m.get_result() == 0) ++logins;
        if (m.get_sign() == 3 && logins > 0) ++city_counts;
    }
    // Atomic, so that on_message may run on another thread than the test that polls the counters.
    std::atomic<int> logins{0};
    std::atomic<int> city_counts{0};
};

// Records the addresses the desktop would have opened.
class LinkRecorder : public QObject {
    Q_OBJECT
  public slots:
    // This has to be a slot with this name and signature: QDesktopServices::setUrlHandler gets the
    // text "open" and calls it through the meta-object.
    void open(const QUrl& url) { opened.append(url.toString()); }

  public:
    // Kept in the order of the calls, so one list comparison checks both what was opened and that
    // nothing else was.
    QStringList opened;
};

// The resting caption of the login button, with two spaces between the characters. The accessible
// name of the same button is expected with one space, "登 录", so the two strings are not
// interchangeable.
const QString kIdle = QStringLiteral("{f 微软雅黑 14}{c #FFFFFF}登  录{/c}{/f}");

// The accessible tree below `root` as screen readers walk it, depth first.
std::vector<QAccessibleInterface*> accessible_tree(QAccessibleInterface* root) {
    // The vector is both the result and the work queue: children are appended behind the nodes
    // still to be visited, so a parent stands before its children. The loop must index and re-read
    // size(), because push_back may reallocate and would invalidate iterators and references.
    std::vector<QAccessibleInterface*> nodes{root};
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        for (int c = 0; c < nodes[i]->childCount(); ++c) {
            // An interface may return null for a child index. Such children are left out, so apart
            // from the root passed in, callers need no null check on the nodes.
            if (QAccessibleInterface* child = nodes[i]->child(c)) nodes.push_back(child);
        }
    }
    return nodes;
}

// The node of the control named `name`.
QAccessibleInterface* node_of(const std::vector<QAccessibleInterface*>& tree, const char* name) {
    // Returns the first match in tree order, or null if there is none. Nodes without a QObject
    // behind them are passed over, since they have no object name to compare.
    for (QAccessibleInterface* node : tree) {
        if (node->object() != nullptr && node->object()->objectName() == QLatin1String(name)) {
            return node;
        }
    }
    return nullptr;
}

// Every control a person operates or reads carries a name without mark-up; returns the
// objects that do not.
QStringList unnamed_controls(const std::vector<QAccessibleInterface*>& tree) {
    // The roles for which an empty name is an error. Static text is not among them, so a blank
    // label passes; mark-up in a name is reported for any role.
    static const std::set<QAccessible::Role> controls{
        QAccessible::PushButton,   QAccessible::CheckBox, QAccessible::RadioButton,
        QAccessible::EditableText, QAccessible::ComboBox, QAccessible::List,
        QAccessible::ListItem,     QAccessible::Tree,     QAccessible::PageTabList,
        QAccessible::Graphic};
    QStringList out;
    for (QAccessibleInterface* node : tree) {
        const QString name = node->text(QAccessible::Name);
        const bool is_control = controls.count(node->role()) > 0;
        // An opening brace marks the program's own mark-up, and "<" directly followed by a
        // lower-case letter or a slash marks HTML. "<b>" and "</b>" are caught, while a plain "3 <
        // 5" is not.
        const bool has_markup = name.contains(QLatin1Char('{')) ||
                                name.contains(QRegularExpression(QStringLiteral("<[a-z/]")));
        // Whitespace counts as no name. The text built here identifies the node by object name,
        // role number and spoken name, because the caller prints the joined list as its failure
        // message.
        if ((is_control && name.trimmed().isEmpty()) || has_markup) {
            out << (node->object() != nullptr ? node->object()->objectName() : QString()) +
                       QStringLiteral(" role ") + QString::number(node->role()) +
                       QStringLiteral(" '") + name + QLatin1Char('\'');
        }
    }
    return out;
}

}  // namespace

// Qt Test runs the private slots in the order they are declared. They share one DevServer, started
// once in initTestCase, so what the server remembers about an account carries over from one test
// to the next. Client, database and windows belong to the Desk that each window test creates for
// itself. A slot ending in _data fills the table for the slot of the same name, which then runs
// once per row.
class WindowTest : public QObject {
    Q_OBJECT
  private:
    // Created in initTestCase rather than in the constructor, because the ports can be read only
    // after the server has started.
    std::unique_ptr<DevServer> server_;
    // Stands in for message boxes: it collects caption and text in `shown`, so no test blocks on a
    // modal dialog and the wording can be compared.
    RecordingPrompter prompter_;
    // The exit codes the program asked to end with. They are collected here, so that being forced
    // offline does not end the test process.
    std::vector<int> ended_;

    // Sends one command to the server's HTTP side and waits for the answer. A failed connection
    // gives 0, so comparing the result with 200 covers both a refused command and an unreachable
    // server.
    int admin(const char* path, const httplib::Params& params) {
        httplib::Client http("127.0.0.1", server_->http_port());
        auto answer = http.Post(path, params);
        return answer ? answer->status : 0;
    }

  private slots:
    void initTestCase() {
        ServerOptions options;
        // Port 0 lets the system pick a free port for each of the three listeners, so parallel
        // runs do not collide. The real numbers come from sotp_port(), probe_port() and
        // http_port() after start().
        options.sotp_port = 0;
        options.probe_port = 0;
        options.http_port = 0;
        options.history = 400;
        options.seed = 11;
        server_ = std::make_unique<DevServer>(options);
        server_->start();
        prepare_application();
        // Without a screen reader attached Qt regards accessibility as inactive and may skip its
        // updates. Switching it on here makes the accessible tree behave as it would for a real
        // reader.
        QAccessible::setActive(true);
        set_prompter(&prompter_);
        // The handler captures this object, so it must be withdrawn before the object is
        // destroyed; cleanupTestCase does that.
        set_process_end([this](int code) { ended_.push_back(code); });
    }
    void cleanupTestCase() {
        // Both hooks refer to members of this object. They are taken back first, so nothing can
        // call into it while the server stops or afterwards.
        set_prompter(nullptr);
        set_process_end(nullptr);
        server_->stop();
    }
    // Qt Test calls this before every test function and again before every data row. Checks such
    // as "exactly one box was shown" therefore count from the start of the current row.
    void init() {
        prompter_.shown.clear();
        ended_.clear();
    }

    void first_start_with_an_empty_database() {
        Desk desk(server_->sotp_port(), server_->probe_port());
        LoginDialog dialog(desk.context(), QString(), 0);
        dialog.show();
        QVERIFY(login_window_open());
        // With no stored account both edits start empty and both convenience boxes unticked, while
        // the agreement is ticked from the start. Other tests rely on that last point: one click
        // on "agreementchk" takes the consent away.
        QCOMPARE(qobject_cast<QLineEdit*>(dialog.control("useredit"))->text(), QString());
        QCOMPARE(qobject_cast<QLineEdit*>(dialog.control("pwdedit"))->text(), QString());
        QVERIFY(!dialog.is_checked("savepwdchk"));
        QVERIFY(!dialog.is_checked("autologinchk"));
        QVERIFY(dialog.is_checked("agreementchk"));
        auto* save = qobject_cast<CRichLabel*>(dialog.control("savepwdchk"));
        QCOMPARE(save->text(), unchecked_text("记住我的帐号"));
        QCOMPARE(qobject_cast<CRichLabel*>(dialog.control("loginbtn"))->text(), kIdle);
        // How the window looks, for a person to check.
        QVERIFY(
            dialog.grab().toImage().save(QStringLiteral(KEMO_ARTEFACT_DIR "/login_window.png")));

        // The boxes depend on each other.
        dialog.click("autologinchk");
        // The dependency works in both directions. Ticking automatic login also ticks "remember",
        // since an automatic login needs the stored password; unticking "remember" clears
        // automatic login in turn.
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
        // The focus starts in the password edit on purpose. Both edits are empty, so Enter has to
        // move the focus back to the user edit, which shows that the search begins at the first
        // edit and not at the current one.
        password->setFocus();
        QTest::keyClick(&dialog, Qt::Key_Return);
        QCOMPARE(dialog.focusWidget(), user);
        // Now the user name is filled in and the password is the first empty edit, so the same key
        // has to go there.
        user->setText("demo");
        QTest::keyClick(&dialog, Qt::Key_Return);
        QCOMPARE(dialog.focusWidget(), password);
        // Enter on an incomplete form only moves the focus. A click on the login button in the
        // same state shows a box, as the refusal test below expects.
        QVERIFY(prompter_.shown.empty());
        QVERIFY(!desk.client->is_logged_in());
    }

    void login_refusals_before_anything_is_sent_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("agreement");
        QTest::addColumn<QString>("message");
        // Each row breaks a single condition and leaves the other two fulfilled, so the message
        // can come from that condition alone.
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
        Desk desk(server_->sotp_port(), server_->probe_port());
        LoginDialog dialog(desk.context(), QString(), 0);
        dialog.show();
        // The box is ticked when the window opens, so this click unticks it.
        if (!agreement) dialog.click("agreementchk");
        type_in(dialog, user, password);
        dialog.click("loginbtn");
        // There is no wait here: the refusal has to be shown within the click itself, before any
        // answer from a server could arrive.
        QCOMPARE(prompter_.shown.size(), std::size_t(1));
        QCOMPARE(prompter_.shown[0].caption, QStringLiteral("提示"));
        QCOMPARE(prompter_.shown[0].text, message);
        QVERIFY(dialog.control("loginbtn")->isEnabled());
        // A refused attempt must not leave an account behind, or the next start would fill the
        // window with it.
        QCOMPARE(desk.count("select count(*) from Account_tbl"), 0);
    }

    void login_failures_show_the_server_result_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("message");
        QTest::newRow("11 wrong password") << "demo2"
                                           << "wrong"
                                           << "提示"
                                           << "用户名或密码错误！";
        // An unknown account gets the same words as a wrong password, so the window does not
        // reveal which accounts exist.
        QTest::newRow("11 unknown account") << "nobody"
                                            << "demo123"
                                            << "提示"
                                            << "用户名或密码错误！";
        // A login by button words result 12 as a network problem. The same result after an
        // automatic login reads "您登录的用户已被锁定！", as a later table in this class expects.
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
        Desk desk(server_->sotp_port(), server_->probe_port());
        LoginDialog dialog(desk.context(), QString(), 0);
        dialog.show();
        type_in(dialog, user, password);
        dialog.click("loginbtn");
        auto* button = qobject_cast<CRichLabel*>(dialog.control("loginbtn"));
        // Checked before the event loop runs again: the click must disable the button and change
        // its caption at once, so a second click cannot start a second login.
        QVERIFY(!button->isEnabled());
        QCOMPARE(button->text(), QStringLiteral("{f 微软雅黑 14}{c #FFFFFF}正在登录中{/c}{/f}"));
        QVERIFY(wait_until([&] { return !prompter_.shown.empty(); }));
        QCOMPARE(prompter_.shown[0].caption, caption);
        QCOMPARE(prompter_.shown[0].text, message);
        // After the box the button has to be usable again with its idle caption, or the user could
        // not correct the input and retry.
        QVERIFY(button->isEnabled());
        QCOMPARE(button->text(), kIdle);
        QVERIFY(dialog.opened_main_window() == nullptr);
    }

    void login_through_the_probed_server_list() {
        // As the program starts: no address typed, the deployment's servers are probed.
        Desk desk(server_->sotp_port(), server_->probe_port(), /*probing=*/true);
        LoginDialog dialog(desk.context(), QString(), 0);
        dialog.show();
        // The edits are filled directly and not through type_in, so account and password are the
        // only input and the server must be found by probing.
        qobject_cast<QLineEdit*>(dialog.control("useredit"))->setText("demo2");
        qobject_cast<QLineEdit*>(dialog.control("pwdedit"))->setText("demo123");
        dialog.click("loginbtn");
        QVERIFY(wait_until([&] { return dialog.opened_main_window() != nullptr; }));
        QVERIFY(prompter_.shown.empty());
        // The main window outlives the login dialog's work and nobody else deletes it here, so the
        // test does. Most tests in this class end the same way.
        delete dialog.opened_main_window();
    }

    void login_refused_for_an_account_in_use() {
        Desk first(server_->sotp_port(), server_->probe_port());
        // The first window has to stay open until the second login was answered, because the
        // refusal depends on the account being in use. Compare "demo" in
        // forced_offline_by_a_login_elsewhere, where the later login wins and the earlier window
        // goes offline.
        QPointer<MainFrame> frame = log_in(first, "single");
        QVERIFY(frame != nullptr);
        Desk second(server_->sotp_port(), server_->probe_port());
        LoginDialog dialog(second.context(), QString(), 0);
        dialog.show();
        type_in(dialog, "single", "demo123");
        dialog.click("loginbtn");
        QVERIFY(wait_until([&] { return !prompter_.shown.empty(); }));
        QCOMPARE(prompter_.shown[0].text, QStringLiteral("此帐号已登录！"));
        delete frame;
    }

    void repeated_failures_show_the_server_message() {
        Desk desk(server_->sotp_port(), server_->probe_port());
        LoginDialog dialog(desk.context(), QString(), 0);
        dialog.show();
        // No other test in this class uses "tester". The failed attempts pile up on the shared
        // server, and a lock-out on a common account would break the tests that follow.
        type_in(dialog, "tester", "wrong");
        // The test does not fix how many failures the server tolerates: it stops at the first box
        // with the caption "错误" and gives up after twelve tries.
        for (int attempt = 0; attempt < 12; ++attempt) {
            // Cleared before each click. Otherwise the wait would be satisfied by the previous
            // box, and shown[0] would not belong to this attempt.
            prompter_.shown.clear();
            dialog.click("loginbtn");
            QVERIFY(wait_until([&] { return !prompter_.shown.empty(); }));
            if (prompter_.shown[0].caption == QStringLiteral("错误")) break;
        }
        QCOMPARE(prompter_.shown[0].caption, QStringLiteral("错误"));
        QCOMPARE(prompter_.shown[0].text, QStringLiteral("密码错误次数过多，请稍后再试"));
    }

    void remembered_account_and_automatic_login() {
        Desk desk(server_->sotp_port(), server_->probe_port());
        QPointer<MainFrame> frame = log_in(desk, "demo", /*auto_login=*/true);
        QVERIFY(frame != nullptr);
        {
            // Newest row first, so the account just saved is the one read. The block ends the
            // query before the update below touches the same table.
            CppSQLite3Query row = desk.db.exec_query("select * from Account_tbl order by id desc");
            QVERIFY(!row.eof());
            QCOMPARE(row.get_string_field("username"), std::string("demo"));
            QCOMPARE(row.get_string_field("password"), std::string("demo123"));
            QCOMPARE(row.get_int_field("isautologin"), 1);
            QCOMPARE(row.get_int_field("isonlyemergency"), 2047);
            QCOMPARE(row.get_int_field("isshowtel"), 1);
            QCOMPARE(row.get_int_field("isplaysound"), 1);
        }
        // Both values are changed behind the program's back to tell later whether a login keeps
        // the stored row or overwrites it with defaults.
        desk.db.exec_dml("update Account_tbl set maintitle='车队一号', resendnum=7");
        // The window goes before its client is stopped, so it does not see the session end. The
        // Desk and its database stay, which makes the reconnect below behave like a second start
        // of the program.
        delete frame;
        desk.client->stop();

        // The next start logs in by itself, with the button left idle.
        desk.reconnect(server_->sotp_port(), server_->probe_port());
        {
            LoginDialog dialog(desk.context(), QString(), 0);
            dialog.show();
            QCOMPARE(qobject_cast<QLineEdit*>(dialog.control("useredit"))->text(), QString("demo"));
            QCOMPARE(qobject_cast<QLineEdit*>(dialog.control("pwdedit"))->text(),
                     QString("demo123"));
            QVERIFY(dialog.is_checked("savepwdchk") && dialog.is_checked("autologinchk"));
            // Nothing was clicked, so the busy caption must not appear although a login is about
            // to start.
            QCOMPARE(qobject_cast<CRichLabel*>(dialog.control("loginbtn"))->text(), kIdle);
            QVERIFY(wait_until([&] { return dialog.opened_main_window() != nullptr; }));
            frame = main_window_of(dialog);
            // The title set by the update above has to reach the window, which shows that the
            // stored row was loaded and not replaced.
            QVERIFY(label_text(frame, "MainTitle").contains(QStringLiteral("车队一号")));
            delete frame;
            desk.client->stop();
        }

        // Logging in by button keeps the account's values; without "remember" the password
        // is not kept and the next start does not log in.
        desk.reconnect(server_->sotp_port(), server_->probe_port());
        // Switched off before the next dialog is built. Otherwise that dialog would log in by
        // itself, as the one above did, before the test could untick the box and click the button.
        desk.db.exec_dml("update Account_tbl set isautologin=0");
        {
            LoginDialog again(desk.context(), QString(), 0);
            again.show();
            QVERIFY(again.is_checked("savepwdchk"));
            type_in(again, "demo", "demo123");
            // "Remember" is still ticked from the stored account, so this click unticks it.
            again.click("savepwdchk");
            again.click("loginbtn");
            QVERIFY(wait_until([&] { return again.opened_main_window() != nullptr; }));
            delete again.opened_main_window();
        }
        // One row means that the login reused the existing row. The 7 in resendnum and the title
        // survive, while the password is emptied and automatic login stays off.
        QCOMPARE(desk.count("select count(*) from Account_tbl"), 1);
        QCOMPARE(desk.count("select resendnum from Account_tbl"), 7);
        QCOMPARE(desk.count("select isautologin from Account_tbl"), 0);
        QCOMPARE(desk.count("select count(*) from Account_tbl where password=''"), 1);
        QCOMPARE(main_title(), std::string("车队一号"));
    }

    void window_class_and_layout_by_city_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("alternate");
        QTest::addColumn<QString>("layout");
        // The table links account, window class and layout. Three of the four cities share the
        // plain MainFrame and differ at most in their layout; "changsha" is the one that gets
        // MainFrameHN.
        QTest::newRow("杭州") << "demo2" << false << "main_frame.xml";
        QTest::newRow("长沙") << "changsha" << true << "main_frame_HN.xml";
        QTest::newRow("扬州") << "yangzhou" << false << "main_frame_YZ.xml";
        QTest::newRow("太原") << "taiyuan" << false << "main_frame_SX.xml";
    }
    void window_class_and_layout_by_city() {
        QFETCH(QString, account);
        QFETCH(bool, alternate);
        QFETCH(QString, layout);
        Desk desk(server_->sotp_port(), server_->probe_port());
        QPointer<MainFrame> frame = log_in(desk, account.toUtf8().constData());
        QVERIFY(frame != nullptr);
        QCOMPARE(frame->is_alternate(), alternate);
        // The meta-object names the class that was really constructed, so this also catches a
        // MainFrame that merely reports is_alternate() as true.
        QCOMPARE(
            QString(frame->metaObject()->className()),
            alternate ? QStringLiteral("kemo::MainFrameHN") : QStringLiteral("kemo::MainFrame"));
        QCOMPARE(frame->layout_name(), layout);
        QCOMPARE(frame->windowTitle(), QStringLiteral("Tarvo2016"));
        // The tree: the applications first, then the own province with the home city first.
        QTreeWidget* tree = frame->tree();
        QVERIFY(tree != nullptr);
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("我的应用"));
        QTreeWidgetItem* own = tree->topLevelItem(1);
        QVERIFY(own->isExpanded());
        QCOMPARE(own->child(0)->text(0), QString::fromStdString(desk.client->get_default_city()));
        // Being first in the province is not enough: the home city must also be the selected item,
        // so that tree and shown notices agree from the start.
        QCOMPARE(tree->currentItem(), own->child(0));
        // The alternate window writes the city into a different label, so the name to poll depends
        // on the class.
        const char* notify = alternate ? "txtmsgnotify" : "txtcurcitynotify";
        // The label is filled when the answer to the city request arrives, which is after the
        // login itself. Matching up to the parenthesis, as in "宁波(0574)", leaves the area code out
        // of the comparison.
        QVERIFY(wait_until([&] {
            return label_text(frame, notify)
                .contains(QString::fromStdString(desk.client->get_default_city()) + "(");
        }));
        delete frame;
    }

    void alternate_layout_drops_live_rows_in_search_mode() {
        Desk desk(server_->sotp_port(), server_->probe_port());
        QPointer<MainFrame> frame = log_in(desk, "changsha");
        QVERIFY(frame != nullptr && frame->is_alternate());
        // The first city count has to be in before `live` is read. If it arrived later, it would
        // replace the number on which the sums below are built.
        QVERIFY(wait_until([&] { return label_text(frame, "txtmsgnotify").contains("长沙("); }));
        const int live = frame->live_count();
        // In these tests event 1001 carries a live row, 1004 a live count, 1005 a search count and
        // 1012 the result of an automatic login. Posting them directly exercises the window
        // without a server round trip.
        post_app_event(frame, 1001, make_row());
        QVERIFY(wait_until([&] { return frame->live_count() == live + 1; }));
        QCOMPARE(label_text(frame, "txtmsgcounter"),
                 QStringLiteral("{f 微软雅黑 13}共%1条信息{/f}").arg(live + 1));
        // A search result count switches "Master" to search mode: live rows are dropped.
        post_app_event(frame, 1005, 3);
        QVERIFY(wait_until([&] { return frame->master()->total() == 3; }));
        // The search text has a space before "共" that the live text does not have, so the string
        // also tells which mode wrote it.
        QCOMPARE(label_text(frame, "txtmsgcounter"),
                 QStringLiteral("{f 微软雅黑 13} 共3条信息{/f}"));
        post_app_event(frame, 1001, make_row());
        // Events arrive in order: once this count shows, the row above was handled.
        post_app_event(frame, 1005, 5);
        QVERIFY(wait_until([&] { return frame->search_count() == 5; }));
        // One row was accepted before search mode and one was dropped during it, so the count is
        // still live + 1 and not live + 2.
        QCOMPARE(frame->live_count(), live + 1);
        delete frame;
    }

    void a_live_notice_appears_on_top_and_counts() {
        Desk desk(server_->sotp_port(), server_->probe_port());
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        // The list gets its length from the first city count. Until then `before` would be read
        // too early, and the increase by one could not be told from the count itself.
        QVERIFY(wait_until([&] { return frame->master()->total() > 0; }));
        CMessageListUI* master = frame->master();
        const int before = frame->live_count();
        QCOMPARE(label_text(frame, "txtcurcitycounter"),
                 QStringLiteral("{f 微软雅黑 13}共%1条信息{/f}").arg(before));
        QCOMPARE(frame->control("txtcurcitycounter")->width(), 100);
        const std::string text = "杭州到宁波 整车 9.6米 今日装";
        // A different account publishes, so the row reaches this window as a live message for its
        // city and not as an echo of its own sending.
        QCOMPARE(admin("/admin/publish", {{"account", "demo2"},
                                          {"type", "1"},
                                          {"city", "杭州"},
                                          {"from", "杭州"},
                                          {"message", text},
                                          {"phone", "13800000001"}}),
                 200);
        QVERIFY(wait_until([&] { return frame->live_count() == before + 1; }));
        // Slots are numbered from the bottom of the list, so the newest row, which is displayed on
        // top, has the highest index.
        CMessageElementUI* top = master->row_at(master->slot_count() - 1);
        QVERIFY(top != nullptr);
        QCOMPARE(top->record.Message, text);
        QCOMPARE(label_text(frame, "txtcurcitycounter"),
                 QStringLiteral("{f 微软雅黑 13}共%1条信息{/f}").arg(before + 1));
        // Escape does not close the main window.
        QTest::keyClick(frame, Qt::Key_Escape);
        QVERIFY(frame->isVisible());
        delete frame;
    }

    // The rows agree with one formula: shown = count * (1 + k * min(count, 2000) / 2000), cut to a
    // whole number, with counts up to 60 left alone. The factor k comes from the pair of cities
    // and is given in most row names. For example k = 1.5 gives 1000 * 1.75 = 1750 at half
    // strength and 2000 * 2.5 = 5000 at full strength.
    void count_scaling_rules_data() {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("shown");
        // The last count before scaling begins. The formula would give 63.6 here, so 60 shows that
        // the threshold is applied.
        QTest::newRow("k2 below 61") << "杭州"
                                     << "苏州" << 60 << 60;
        // The first scaled count: 61 * (1 + 2 * 61 / 2000) = 64.721. The expected 64 shows that
        // the fraction is dropped and not rounded.
        QTest::newRow("k2 at 61") << "杭州"
                                  << "无锡" << 61 << 64;
        QTest::newRow("k1.5 1000") << "太原"
                                   << "运城" << 1000 << 1750;
        QTest::newRow("k1.5 2000") << "太原"
                                   << "晋中" << 2000 << 5000;
        QTest::newRow("k1.3 太原") << "太原"
                                   << "太原" << 2000 << 4600;
        QTest::newRow("k1 吕梁") << "运城"
                                 << "吕梁" << 2000 << 4000;
        QTest::newRow("k20 other 山西 city") << "太原"
                                             << "大同" << 100 << 200;
        // An account from this province is scaled inside it and not outside, so 5000 stays 5000
        // although the count is far above the threshold.
        QTest::newRow("山西 account outside 山西") << "太原"
                                                   << "苏州" << 5000 << 5000;
        // Beyond 2000 the strength no longer grows: 5000 * (1 + 16) = 85000. Without the cap the
        // same count would give 5000 * 41 = 205000.
        QTest::newRow("k16 日照") << "连云港"
                                  << "日照" << 5000 << 85000;
        QTest::newRow("k4 连云港") << "日照"
                                   << "南京" << 1000 << 3000;
        QTest::newRow("k2 宿迁") << "杭州"
                                 << "宿迁" << 2000 << 6000;
        // A small count shows the slow start of the ramp: 100 * (1 + 2 * 0.05) = 110.
        QTest::newRow("k2 常州") << "南京"
                                 << "常州" << 100 << 110;
        QTest::newRow("off") << "杭州"
                             << "杭州" << 5000 << 5000;
    }
    void count_scaling_rules() {
        QFETCH(QString, reference);
        QFETCH(QString, current);
        QFETCH(int, count);
        QFETCH(int, shown);
        CCityList cities;
        // The rule depends on nothing but the city list and two names, so it is tested without a
        // server or a window.
        CountScaling scaling =
            CountScaling::decide(cities, reference.toStdString(), current.toStdString());
        QCOMPARE(scaling.apply(count), shown);
    }

    void scaled_counter_in_the_window() {
        Desk desk(server_->sotp_port(), server_->probe_port());
        QPointer<MainFrame> frame = log_in(desk, "taiyuan");
        QVERIFY(frame != nullptr);
        // Scaling is decided some time after the window opens, so the factor is read once it is
        // switched on.
        QVERIFY(wait_until([&] { return frame->count_scaling().on; }));
        QCOMPARE(frame->count_scaling().factor, 1.3);
        // live_count() is the unscaled number and the label shows the scaled one. The expectation
        // is computed from the current count, since that depends on what the server holds.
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
        Desk desk(server_->sotp_port(), server_->probe_port());
        QPointer<MainFrame> frame = log_in(desk, account.toUtf8().constData());
        QVERIFY(frame != nullptr);
        // Taken before the click, so the last comparison shows that the client's city was left
        // untouched.
        const std::string home = desk.client->current_city();
        QTreeWidget* tree = frame->tree();
        QList<QTreeWidgetItem*> found =
            tree->findItems(city, Qt::MatchExactly | Qt::MatchRecursive);
        QTreeWidgetItem* target = nullptr;
        // The search is recursive and matches by name alone, so it can return several items. The
        // parent's text picks the one below the intended province, which must exist for the test
        // to mean anything.
        for (QTreeWidgetItem* item : found) {
            if (item->parent() != nullptr && item->parent()->text(0) == province) target = item;
        }
        QVERIFY(target != nullptr);
        // The handler is called directly, so the item does not have to be expanded or scrolled
        // into view first.
        frame->tree_item_clicked(target);
        QCOMPARE(prompter_.shown.size(), std::size_t(1));
        QCOMPARE(prompter_.shown[0].caption, QStringLiteral("提示"));
        QCOMPARE(prompter_.shown[0].text, message);
        // Time for a request to take effect if one had been sent in spite of the box. Without the
        // pause the next check could pass too early.
        QTest::qWait(200);
        QCOMPARE(desk.client->current_city(), home);
        delete frame;
    }

    void relogin_after_a_dropped_connection_keeps_the_city() {
        Desk desk(server_->sotp_port(), server_->probe_port());
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        QTreeWidgetItem* ningbo = nullptr;
        for (QTreeWidgetItem* item :
             frame->tree()->findItems("宁波", Qt::MatchExactly | Qt::MatchRecursive)) {
            // Top-level items are skipped, so the click lands on a city and not on a heading of
            // the same name.
            if (item->parent() != nullptr) ningbo = item;
        }
        QVERIFY(ningbo != nullptr);
        frame->tree_item_clicked(ningbo);
        QVERIFY(wait_until(
            [&] { return label_text(frame, "txtcurcitynotify").contains("宁波(0574)"); }));
        // Attached after the first login is complete, so it counts the login that follows the
        // dropped connection.
        LoginCounter logins;
        desk.client->add_handler(&logins);
        QCOMPARE(admin("/admin/drop", {}), 200);
        // The session logs in again by itself, and the window asks for the same city.
        QVERIFY(wait_until([&] { return logins.city_counts > 0; }, 20000));
        // The counter is a local object destroyed before the Desk and its client, so it has to be
        // unregistered while it still exists.
        desk.client->remove_handler(&logins);
        QCOMPARE(desk.client->current_city(), std::string("宁波"));
        QVERIFY(label_text(frame, "txtcurcitynotify").contains("宁波(0574)"));
        // A successful re-login is silent: the user sees neither a box nor a different city.
        QVERIFY(prompter_.shown.empty());
        delete frame;
    }

    void forced_offline_by_a_login_elsewhere() {
        Desk desk(server_->sotp_port(), server_->probe_port());
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        // A second Desk is a second client with its own database, as if the program ran on another
        // machine with the same account.
        Desk elsewhere(server_->sotp_port(), server_->probe_port());
        QPointer<MainFrame> other = log_in(elsewhere, "demo");
        QVERIFY(other != nullptr);
        QVERIFY(wait_until([&] { return !ended_.empty(); }));
        // Exactly one request to end, with code 0. Both windows live in this process and share the
        // hook, so a second entry would mean that the newer window had been ended too.
        QCOMPARE(ended_, std::vector<int>{0});
        QCOMPARE(prompter_.shown.size(), std::size_t(1));
        QCOMPARE(prompter_.shown[0].caption, QStringLiteral("下线通知"));
        QCOMPARE(prompter_.shown[0].text, QStringLiteral("您的帐号已在别处登录，您被迫下线！"));
        delete other;
        delete frame;
    }

    void forced_offline_with_the_server_reason() {
        Desk desk(server_->sotp_port(), server_->probe_port());
        QPointer<MainFrame> frame = log_in(desk, "demo2");
        QVERIFY(frame != nullptr);
        // The reason is sent along with the command and has to replace the standard text about a
        // login elsewhere, while the caption stays the same.
        QCOMPARE(admin("/admin/offline", {{"account", "demo2"}, {"reason", "帐号到期"}}), 200);
        QVERIFY(wait_until([&] { return !ended_.empty(); }));
        QCOMPARE(ended_, std::vector<int>{0});
        QCOMPARE(prompter_.shown.at(0).caption, QStringLiteral("下线通知"));
        QCOMPARE(prompter_.shown.at(0).text, QStringLiteral("帐号到期"));
        delete frame;
    }

    void a_failed_relogin_shows_the_login_window() {
        Desk desk(server_->sotp_port(), server_->probe_port());
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        // The event plays the result of a failed automatic login, so the reaction of the window
        // can be tested while the real session stays intact.
        post_app_event(frame, 1012, 11);
        QVERIFY(wait_until([&] { return frame->relogin_window() != nullptr; }));
        QCOMPARE(prompter_.shown.size(), std::size_t(1));
        QCOMPARE(prompter_.shown[0].text, QStringLiteral("用户名或密码错误！"));
        QCOMPARE(frame->relogin_window()->windowTitle(), QStringLiteral("登录"));
        QVERIFY(login_window_open());
        // While it is open, further results change nothing.
        post_app_event(frame, 1012, 12);
        // Nothing is expected to happen, so there is nothing to wait for. The pause lets the
        // posted event be handled before the boxes are counted again.
        QTest::qWait(100);
        QCOMPARE(prompter_.shown.size(), std::size_t(1));
        delete frame;
        // The login window belongs to the main window and goes with it, so no separate clean-up is
        // needed.
        QVERIFY(!login_window_open());
    }

    void live_stream_resumes_after_a_reconnection_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("city");
        // One account for each of the two window classes, because both have to take up live
        // messages again after a reconnection.
        QTest::newRow("MainFrame") << "demo" << "杭州";
        QTest::newRow("MainFrameHN") << "changsha" << "长沙";
    }
    void live_stream_resumes_after_a_reconnection() {
        QFETCH(QString, account);
        QFETCH(QString, city);
        Desk desk(server_->sotp_port(), server_->probe_port());
        QPointer<MainFrame> frame = log_in(desk, account.toUtf8().constData());
        QVERIFY(frame != nullptr);
        LoginCounter logins;
        desk.client->add_handler(&logins);
        QCOMPARE(admin("/admin/drop", {}), 200);
        QVERIFY(wait_until([&] { return logins.city_counts > 0; }, 20000));
        desk.client->remove_handler(&logins);
        // Read after the re-login has brought its new city count, because that answer may set the
        // number anew. Taken before the drop, the value could differ for reasons unrelated to the
        // published message.
        const int before = frame->live_count();
        const std::string text = city.toStdString() + "到上海 重连之后的一条";
        QCOMPARE(admin("/admin/publish", {{"account", "demo2"},
                                          {"type", "1"},
                                          {"city", city.toStdString()},
                                          {"from", city.toStdString()},
                                          {"message", text},
                                          {"phone", "13800000002"}}),
                 200);
        // A working connection is not enough for this: the row arrives only if the session is
        // again receiving the messages of its city.
        QVERIFY(wait_until([&] { return frame->live_count() == before + 1; }));
        CMessageListUI* master = frame->master();
        QCOMPARE(master->row_at(master->slot_count() - 1)->record.Message, text);
        delete frame;
    }

    void a_relogin_window_opens_a_main_window_of_its_own() {
        Desk desk(server_->sotp_port(), server_->probe_port());
        QPointer<MainFrame> old = log_in(desk, "demo");
        QVERIFY(old != nullptr);
        desk.client->stop();  // as after a failed automatic login
        post_app_event(old, 1012, 11);
        QVERIFY(wait_until([&] { return old->relogin_window() != nullptr; }));
        // QPointers become null when their object is deleted. That matters here, because closing
        // the old window and its login window is the program's job and the test has to observe it.
        QPointer<LoginDialog> relogin = old->relogin_window();
        QPointer<MainFrame> fresh;
        // The signal is connected before the login starts; connected later, it could miss the new
        // window.
        connect(relogin, &LoginDialog::main_window_opened, this,
                [&fresh](QWidget* window) { fresh = qobject_cast<MainFrame*>(window); });
        type_in(*relogin, "demo", "demo123");
        relogin->click("loginbtn");
        QVERIFY(wait_until([&] { return fresh != nullptr; }));
        // The new window gets the city's count and its first page; the old one goes.
        QVERIFY(wait_until([&] { return fresh->master()->total() > 0; }));
        CMessageListUI* master = fresh->master();
        // The total tells how many lines the list has, not that their contents are loaded. The top
        // record gets its text with the first page, so that text is what the test waits for.
        QVERIFY(wait_until([&] {
            CMessageElementUI* top = master->row_at(master->slot_count() - 1);
            return top != nullptr && !top->record.Message.empty();
        }));
        // The old window deletes itself once the new one has taken over, so the test deletes
        // `fresh` alone at the end.
        QVERIFY(wait_until([&] { return old == nullptr; }));
        QCOMPARE(fresh->live_count(), master->total());
        delete fresh;
    }

    void failed_automatic_logins_offer_the_login_window_data() {
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("message");
        // Result -1 is the one row with the caption "错误"; as no text comes with the event, a
        // standard sentence is shown. A result without a sentence of its own, here 5, is put into
        // the text as its number.
        QTest::newRow("-1 without text") << -1 << "错误" << "服务器错误！";
        QTest::newRow("10") << 10 << "提示" << "此帐号已登录！";
        QTest::newRow("12") << 12 << "提示" << "您登录的用户已被锁定！";
        QTest::newRow("unlisted 5") << 5 << "提示" << "自动登录失败（错误代码：5），请重新登录。";
    }
    void failed_automatic_logins_offer_the_login_window() {
        QFETCH(int, result);
        QFETCH(QString, caption);
        QFETCH(QString, message);
        Desk desk(server_->sotp_port(), server_->probe_port());
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        post_app_event(frame, 1012, result);
        QVERIFY(wait_until([&] { return frame->relogin_window() != nullptr; }));
        QCOMPARE(prompter_.shown.size(), std::size_t(1));
        QCOMPARE(prompter_.shown[0].caption, caption);
        QCOMPARE(prompter_.shown[0].text, message);
        // While the login window is open it speaks for itself: one box per failure.
        post_app_event(frame, 1012, -1);
        post_app_event(frame, 1012, 7);
        QTest::qWait(100);
        QCOMPARE(prompter_.shown.size(), std::size_t(1));
        delete frame;
    }

    void a_login_refused_without_words_stops_the_session() {
        // The fake server gives the test control over the exact bytes of the answer, including one
        // with a result code and no text.
        testing::FakeSotpServer fake;
        Desk desk(fake.port(), 0);
        LoginDialog dialog(desk.context(), QString(), 0);
        dialog.show();
        type_in(dialog, "demo", "demo123");
        dialog.click("loginbtn");
        // The answer must not go out before the client has asked, so the test first waits for the
        // login request.
        QVERIFY(fake.wait_for_api("AccRegister").has_value());
        // Sign 1 is the sign LoginCounter also treats as the login answer. The status 5 comes
        // without any message, so the window has to build the sentence itself and put the 5 into
        // it.
        fake.send("CALL SOTP/2.0 5\nCid: 2\nSign: 1\n");
        QVERIFY(wait_until([&] { return !prompter_.shown.empty(); }));
        QCOMPARE(prompter_.shown[0].caption, QStringLiteral("提示"));
        QCOMPARE(prompter_.shown[0].text, QStringLiteral("登录失败（错误代码：5），请稍后重新登录。"));
        auto* button = qobject_cast<CRichLabel*>(dialog.control("loginbtn"));
        QVERIFY(button->isEnabled());
        QCOMPARE(button->text(), kIdle);
        // Without credentials the session has nothing to log in with again, which is what keeps it
        // quiet in the steps below.
        QVERIFY(!desk.client->has_credentials());
        // The session stays stopped: no reconnection, no login by itself, no main window.
        fake.drop_connections();
        QTest::qWait(400);
        QCOMPARE(fake.connections(), 1);
        QVERIFY(dialog.opened_main_window() == nullptr);
    }

    void check_boxes_show_a_tick_when_ticked() {
        Desk desk(server_->sotp_port(), server_->probe_port());
        LoginDialog dialog(desk.context(), QString(), 0);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Counts strongly blue pixels at the left edge of the box, where the tick is drawn. A
        // pixel of (20, 100, 200) counts; white does not, because its red part is too high. The
        // columns stop at 21 so the label text is left out, and std::min guards an image narrower
        // than that.
        auto tick_pixels = [&](const char* name) {
            QImage image = dialog.control(name)->grab().toImage();
            int blue = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < std::min(21, image.width()); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    blue += c.blue() > 150 && c.red() < 80 && c.green() < 130;
                }
            }
            return blue;
        };
        QVERIFY(dialog.is_checked("agreementchk"));
        QVERIFY(!dialog.is_checked("autologinchk"));
        // The mark-up alone does not prove that the icon was found and painted. A small minimum is
        // asked for, not an exact number, since smoothing differs between platforms.
        QVERIFY2(tick_pixels("agreementchk") >= 8, "a ticked box shows no tick");
        QCOMPARE(tick_pixels("autologinchk"), 0);
        dialog.click("autologinchk");
        // The same box had no blue pixel before the click, so the tick itself must be what added
        // them.
        QVERIFY(tick_pixels("autologinchk") >= 8);
    }

    void window_look_by_city_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("ltl_button");
        QTest::newRow("杭州") << "demo" << false;
        QTest::newRow("太原") << "taiyuan" << true;
    }
    void window_look_by_city() {
        QFETCH(QString, account);
        QFETCH(bool, ltl_button);
        Desk desk(server_->sotp_port(), server_->probe_port());
        QPointer<MainFrame> frame = log_in(desk, account.toUtf8().constData());
        QVERIFY(frame != nullptr);
        // A maximised window would not keep the size asked for, so it is first brought back to
        // normal. The short wait then lets the layout settle before anything is measured.
        frame->showNormal();
        frame->resize(1280, 800);
        QTest::qWait(50);
        // Every layout fits a 1280-pixel screen.
        QVERIFY2(frame->minimumSizeHint().width() <= 1280,
                 qPrintable(QString::number(frame->minimumSizeHint().width())));
        // The white title stands on a dark band.
        QWidget* title = frame->control("title_text");
        const QImage shot = frame->grab().toImage();
        // The title's position is translated into coordinates of the frame, because the picture
        // below is one of the whole frame.
        const QRect area(title->mapTo(frame, QPoint(0, 0)), title->size());
        long luminance = 0, white = 0, pixels = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                // The usual brightness weights, which add up to 1000, so the result stays between
                // 0 and 255. For (20, 60, 120) it is (5980 + 35220 + 13680) / 1000 = 54 in whole
                // numbers.
                luminance += (299 * c.red() + 587 * c.green() + 114 * c.blue()) / 1000;
                white += c.red() > 230 && c.green() > 230 && c.blue() > 230;
                ++pixels;
            }
        }
        // An empty area fails here, before the next line divides by the number of pixels.
        QVERIFY(pixels > 0);
        QVERIFY2(luminance / pixels < 140, qPrintable(QString::number(luminance / pixels)));
        // A dark band without any text would satisfy the brightness check, so some nearly white
        // pixels are required as well.
        QVERIFY(white > 10);
        // "searchLTLbtn" only for the cities that have it; its mark-up caption is drawn.
        auto* ltl = qobject_cast<CRichButton*>(frame->control("searchLTLbtn"));
        QVERIFY(ltl != nullptr);
        QCOMPARE(ltl->isVisible(), ltl_button);
        QVERIFY(ltl->is_rich());
        QCOMPARE(ltl->plain_text(), QStringLiteral("零坦"));
        if (ltl_button) {
            frame->click("searchLTLbtn");
            // The click switches the client's city type at once, and the caption then offers the
            // way back to all messages.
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
        // The caption names what the next click will do, so "停止滚动" means that the list is
        // following now. The click stops it, hence `following` is false, and the opposite words
        // appear. The icon row shows that the words alone are exchanged and the icon mark-up
        // stays.
        QTest::newRow("stop") << "mainscrollbtn" << "停止滚动" << "开始滚动" << false;
        QTest::newRow("start") << "mainscrollbtn" << "开始滚动" << "停止滚动" << true;
        QTest::newRow("icon form") << "mainscrollbtn" << "{i stop_ico.png 4 0}{/i} 停止滚动"
                                   << "{i stop_ico.png 4 0}{/i} 开始滚动" << false;
        QTest::newRow("search list") << "searchscrollbtn" << "停止滚动" << "开始滚动" << false;
    }
    void scrolling_and_telephone_buttons_name_their_next_step() {
        QFETCH(QString, button);
        QFETCH(QString, caption);
        QFETCH(QString, next);
        QFETCH(bool, following);
        Desk desk(server_->sotp_port(), server_->probe_port());
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        auto* b = qobject_cast<QPushButton*>(frame->control(button));
        // The caption is set by hand, without changing the list. In the "start" row the list has
        // to end up following, so the button's action is decided by its caption.
        b->setText(caption);
        frame->click(button);
        QCOMPARE(b->text(), next);
        CMessageListUI* list = button.startsWith("search") ? frame->search() : frame->master();
        QCOMPARE(list->follow(), following);

        auto* encrypt = qobject_cast<QPushButton*>(frame->control("encryptbtn"));
        QCOMPARE(encrypt->text(), QStringLiteral("加密"));
        frame->click("encryptbtn");
        QCOMPARE(encrypt->text(), QStringLiteral("解密"));
        // One button governs both lists, so hiding the telephone numbers is checked on each of
        // them.
        QVERIFY(!frame->master()->is_tel_shown() && !frame->search()->is_tel_shown());
        frame->click("encryptbtn");
        QVERIFY(frame->master()->is_tel_shown());
        delete frame;
    }

    void links_of_rows_open_only_web_addresses() {
        Desk desk(server_->sotp_port(), server_->probe_port());
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        LinkRecorder recorder;
        // The handlers also cover the schemes that must not be opened. If such a link got through,
        // it would be recorded here and would not start a program on the desktop.
        for (const char* scheme : {"http", "https", "file", "ftp"}) {
            QDesktopServices::setUrlHandler(scheme, &recorder, "open");
        }
        frame->showNormal();
        frame->resize(1280, 800);
        for (const char* link : {"file:///etc/passwd", "https://kemo.test/svc"}) {
            RowPtr row = make_row();
            row->record.Message = "带链接的信息";
            row->record.Ico = std::string("[{\"ico\":1,\"link\":\"") + link + "\"}]";
            row->record.LineNum = 0;
            // The pointer is taken before the row is moved into the event. The list owns the row
            // afterwards, and the pointer serves to find the link area while the row is held
            // there.
            CMessageElementUI* raw = row.get();
            post_app_event(frame, 1001, std::move(row));
            // The link has an area once the row has been laid out. The refused address counts as a
            // link as well, so the click really hits it and the refusal happens at the moment of
            // opening.
            QVERIFY(wait_until([&] { return raw->link_count() == 1; }));
            QTest::mouseClick(frame->master(), Qt::LeftButton, Qt::NoModifier,
                              raw->link_area(0).center());
            QTest::qWait(20);
        }
        QCOMPARE(recorder.opened, QStringList{"https://kemo.test/svc"});
        // The recorder is a local object, so the global handlers must be removed before it goes,
        // or a later link would call a destroyed receiver.
        for (const char* scheme : {"http", "https", "file", "ftp"}) {
            QDesktopServices::unsetUrlHandler(scheme);
        }
        delete frame;
    }

    void the_service_notice_is_kept_for_the_popup() {
        Desk desk(server_->sotp_port(), server_->probe_port());
        QPointer<MainFrame> frame = log_in(desk, "demo2");
        QVERIFY(frame != nullptr);
        QCOMPARE(admin("/admin/notice", {{"account", "demo2"}, {"title", "通知"}, {"content", "今晚维护"}}),
                 200);
        // The notice arrives over the connection some time after the HTTP call has returned, so
        // the title is polled before the pair is compared.
        QVERIFY(wait_until([&] { return !frame->service_notice().first.empty(); }));
        QCOMPARE(frame->service_notice(), (std::pair<std::string, std::string>{"通知", "今晚维护"}));
        // A hostile line count sizes the list within its bound.
        post_app_event(frame, 1004, INT_MAX);
        // The announced number is kept as it came, while the list limits its own length to
        // kMaxLines. live_count() and total() may therefore differ, and only the second one sizes
        // anything.
        QVERIFY(wait_until([&] { return frame->live_count() == INT_MAX; }));
        QCOMPARE(frame->master()->total(), CMessageListUI::kMaxLines);
        delete frame;
    }

    void accessible_tree_of_the_login_and_main_windows() {
        Desk desk(server_->sotp_port(), server_->probe_port());
        LoginDialog dialog(desk.context(), QString(), 0);
        dialog.show();
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&dialog);
        QVERIFY(window != nullptr);
        QCOMPARE(window->role(), QAccessible::Dialog);
        QCOMPARE(window->text(QAccessible::Name), QStringLiteral("登录"));
        // The vector holds the interfaces found at this moment, but text and state are asked anew
        // with each call. The same nodes therefore show the changes made further down.
        auto tree = accessible_tree(window);
        QVERIFY2(unnamed_controls(tree).isEmpty(), qPrintable(unnamed_controls(tree).join("; ")));

        // Edits are named by the label beside them or by the layout.
        struct Expected {
            // Object name, role and spoken name of a control. The object name also serves as the
            // failure message when the node is missing.
            const char* name;
            QAccessible::Role role;
            const char* spoken;
        };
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
        // Controls of the closed panel remain in the tree and are merely marked invisible, so they
        // can be found by name before the panel is opened.
        QVERIFY(node_of(tree, "ipedit")->state().invisible);  // its panel is closed

        // The check boxes tell their state and are operated like a click.
        QAccessibleInterface* save = node_of(tree, "savepwdchk");
        QAccessibleInterface* automatic = node_of(tree, "autologinchk");
        QVERIFY(node_of(tree, "agreementchk")->state().checked);
        QVERIFY(!save->state().checked && !automatic->state().checked);
        QAccessibleActionInterface* toggle = automatic->actionInterface();
        QVERIFY(toggle != nullptr);
        // Works through the accessibility interface and not through click(), yet must have the
        // same effect, including the tick in the box that automatic login depends on.
        toggle->doAction(toggle->toggleAction());
        QVERIFY(dialog.is_checked("autologinchk") && dialog.is_checked("savepwdchk"));
        QVERIFY(automatic->state().checked && save->state().checked);
        QAccessibleActionInterface* open_ip = node_of(tree, "showipbtn")->actionInterface();
        open_ip->doAction(open_ip->pressAction());
        QVERIFY(!node_of(tree, "ipedit")->state().invisible);

        // The login button reads its busy text while the login runs.
        type_in(dialog, "demo", "demo123");
        QAccessibleInterface* login = node_of(tree, "loginbtn");
        login->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // Read directly after the press: name and state have to change before the server answers,
        // or a screen reader would announce an idle button.
        QCOMPARE(login->text(QAccessible::Name), QStringLiteral("正在登录中"));
        QVERIFY(login->state().disabled);
        QVERIFY(wait_until([&] { return dialog.opened_main_window() != nullptr; }));
        QPointer<MainFrame> frame = main_window_of(dialog);
        QVERIFY(wait_until([&] { return frame->master()->total() > 0; }));

        // The main window: its title, every control named, the program icon.
        CMessageListUI* master = frame->master();
        const int before = frame->live_count();
        const std::string text = "无锡到合肥 高栏 13米 明早装";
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
        // Icons cannot be compared directly, so both are rendered at the same size and compared
        // pixel by pixel.
        QCOMPARE(frame->windowIcon().pixmap(16).toImage(), program_icon().pixmap(16).toImage());
        window = QAccessible::queryAccessibleInterface(frame);
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Tarvo2016"));
        // A new walk for the main window. The earlier vector described the login dialog, and its
        // nodes are not used again.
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
        // A label is spoken as its text without mark-up. The second check makes sure that the two
        // sides did not merely agree on an empty string.
        QCOMPARE(node_of(tree, "txtcurcitycounter")->text(QAccessible::Name),
                 markup_to_plain_text(label_text(frame, "txtcurcitycounter")));
        QVERIFY(node_of(tree, "txtcurcitycounter")->text(QAccessible::Name).endsWith("条信息"));

        // The live list: its rows on screen as list items, the new notice on top.
        QAccessibleInterface* list = node_of(tree, "Master");
        QVERIFY(list->childCount() >= 2);
        // The accessible list counts from the top and the slots from the bottom, so child 0 and
        // slot slot_count() - 1 are the same row.
        QAccessibleInterface* top = list->child(0);
        QCOMPARE(top->role(), QAccessible::ListItem);
        CMessageElementUI* top_row = master->row_at(master->slot_count() - 1);
        QCOMPARE(top_row->record.Message, text);
        QVERIFY2(top->text(QAccessible::Name).contains(QString::fromStdString(text)),
                 qPrintable(top->text(QAccessible::Name)));
        QCOMPARE(top->text(QAccessible::Name), markup_to_plain_text(top_row->row_text()));
        int rows = 0;
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface* item = list->child(i);
            // The list may have children other than rows, for example scroll bars, so the rows are
            // counted by role and not taken from childCount().
            if (item->role() != QAccessible::ListItem) continue;
            ++rows;
            QVERIFY(!item->text(QAccessible::Name).isEmpty());
            // Accessible rectangles are in screen coordinates, so the list's own rectangle is
            // moved there too. Touching it is enough, which lets a row that is cut off at the edge
            // pass.
            QVERIFY(
                QRect(master->mapToGlobal(QPoint(0, 0)), master->size()).intersects(item->rect()));
        }
        QCOMPARE(rows, master->visible_count());

        // Its action opens the row as a double-click does.
        QSignalSpy spy(master, &CMessageListUI::notify);
        QVERIFY(!top->state().selected);
        top->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(top->state().selected);
        QCOMPARE(master->get_selected_row(), top_row);
        // The double-click is the last notification expected. Once it has arrived the sequence can
        // be compared as a whole.
        QVERIFY(wait_until([&] {
            for (const QList<QVariant>& args : spy) {
                if (args.at(0).toString() == QLatin1String("itemdblclick")) return true;
            }
            return false;
        }));
        QStringList sent;
        for (const QList<QVariant>& args : spy) {
            sent << args.at(0).toString();
            // The notifications about a particular row carry that row as their fourth argument.
            // The selection notice is exempt from this check.
            if (args.at(0).toString().startsWith(QLatin1String("item")) &&
                args.at(0).toString() != QLatin1String("itemselect")) {
                QCOMPARE(args.at(3).value<CMessageElementUI*>(), top_row);
            }
        }
        QCOMPARE(sent, (QStringList{"itemselect", "itemactivate", "itemdblclick"}));
        delete frame;
    }


    void screenshot_of_a_filled_live_list() {
        Desk desk(server_->sotp_port(), server_->probe_port());
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        for (int i = 0; i < 30; ++i) {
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
        // Counts the slots that hold a row. The total would not do, because it includes lines
        // whose contents are not loaded yet, and the picture should show real rows.
        QVERIFY(wait_until([&] {
            int rows = 0;
            for (int i = 0; i < frame->master()->slot_count(); ++i) {
                rows += frame->master()->row_at(i) != nullptr;
            }
            return rows >= expected;
        }));
        frame->showNormal();
        frame->resize(1280, 800);
        QTest::qWait(100);
        QImage shot = frame->grab().toImage();
        const QString path = QStringLiteral(KEMO_ARTEFACT_DIR "/main_window.png");
        QVERIFY(shot.save(path));
        QImage list = frame->master()->grab().toImage();
        // Painted rows: many distinct colours, and the counter text is there.
        std::set<QRgb> colours;
        // Every second pixel in both directions is enough and reads a quarter of the image. An
        // empty list would be painted in a handful of colours, while text, icons and smoothed
        // edges give far more than 20.
        for (int y = 0; y < list.height(); y += 2) {
            for (int x = 0; x < list.width(); x += 2) colours.insert(list.pixel(x, y));
        }
        QVERIFY2(colours.size() > 20, qPrintable(QString::number(colours.size())));
        QVERIFY(label_text(frame, "txtcurcitycounter").contains(QStringLiteral("条信息")));
        delete frame;
    }
};

}  // namespace kemo

// Creates the QApplication the widgets need and runs the slots. The classes with Q_OBJECT are
// defined in this .cpp file, so the generated .moc has to be included after them.
QTEST_MAIN(kemo::WindowTest)
#include "window_test.moc"
