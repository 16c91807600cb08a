/*
 * Shows the login window, starts a client session with the typed or remembered account, and opens
 * a main window once the session is accepted. Clicks and the Enter key meet in click(), which
 * calls login() to check the fields, store the credentials and start the client. Replies arrive in
 * on_message() on the client's thread, which posts result codes for on_result() to handle on the
 * window's thread. The two sides share the credentials and the server's message under mutex_, and
 * on_message() itself touches no control.
 */
#include "ui/login_dialog.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <atomic>

#include "clientcomm/i_client.h"
#include "clientcomm/response.h"
#include "clientcomm/sotp_vocabulary.h"
#include "db/cppsqlite3_db.h"
#include "db/cppsqlite3_exception.h"
#include "db/cppsqlite3_query.h"
#include "ui/agreement_dialog.h"
#include "ui/app_event.h"
#include "ui/main_frame.h"
#include "ui/main_frame_hn.h"
#include "ui/prompter.h"
#include "ui/rich_label.h"
#include "ui/skin_loader.h"
#include "ui/window_placement.h"

namespace kemo {
namespace {

// Counts login windows that have been shown and not yet destroyed. initialise() adds one and the
// destructor takes it away again, so a dialog built but never shown does not count.
std::atomic<int> g_open_login_windows{0};
std::mutex g_title_mutex;
// Guarded by g_title_mutex. remember_account() sets it from the stored row of the account logging
// in; an account without a row leaves the former title in place.
std::string g_main_title;

const QString kCaption = QStringLiteral("提示");
const QString kIdleText = QStringLiteral("{f 微软雅黑 14}{c #FFFFFF}登  录{/c}{/f}");
const QString kBusyText = QStringLiteral("{f 微软雅黑 14}{c #FFFFFF}正在登录中{/c}{/f}");

// Any name other than the first two gets the agreement's text, so a new check box needs a branch
// of its own here.
QString check_label(const QString& name) {
    if (name == QLatin1String("savepwdchk")) return QStringLiteral("记住我的帐号");
    if (name == QLatin1String("autologinchk")) return QStringLiteral("自动登录");
    return QStringLiteral("已阅读并同意");
}

// A missing edit reads as an empty string, so login() treats a layout without the field like a
// field left blank.
QString text_of(QWidget* root, const char* name) {
    auto* edit = find_control<QLineEdit>(root, QString::fromLatin1(name));
    return edit != nullptr ? edit->text() : QString();
}

}  // namespace

bool login_window_open() { return g_open_login_windows.load() > 0; }

std::string main_title() {
    std::lock_guard lock(g_title_mutex);
    return g_main_title;
}

LoginDialog::LoginDialog(IClient& client, CppSQLite3DB& db, QString background_image,
                         std::uint32_t background_color, QWidget* parent)
    : QDialog(parent),
      client_(client),
      db_(db),
      background_image_(std::move(background_image)),
      background_color_(background_color) {
    setObjectName(QStringLiteral("LoginDialog"));
    setWindowTitle(QStringLiteral("登录"));
    QString error;
    root_ = load_layout(QStringLiteral("logindialog.xml"), this, &error);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    if (root_ != nullptr) box->addWidget(root_);
    // These four can be rich labels, which have no clicked signal like a push button's, so their
    // mouse releases are caught in eventFilter().
    for (const char* name : {"savepwdchk", "autologinchk", "agreementchk", "loginbtn"}) {
        const QString n = QString::fromLatin1(name);
        if (QWidget* w = control(n)) w->installEventFilter(this);
        // Labels that act as check boxes and as the login button, for screen readers too.
        if (auto* label = find_control<CRichLabel>(root_, n)) {
            // The name's ending decides the kind: "savepwdchk" becomes a check box, "loginbtn" a
            // button. The lambda below copies n because the loop variable is gone by the time it
            // runs.
            label->set_kind(n.endsWith(QLatin1String("chk")) ? CRichLabel::Kind::CheckBox
                                                             : CRichLabel::Kind::Button);
            connect(label, &CRichLabel::activated, this, [this, n] { click(n); });
        }
    }
    for (const char* name : {"closebtn", "agreementbtn", "showipbtn"}) {
        if (auto* b = find_control<QPushButton>(root_, QString::fromLatin1(name))) {
            QString n = QString::fromLatin1(name);
            connect(b, &QPushButton::clicked, this, [this, n] { click(n); });
        }
    }
    // Every result code comes here, also those the window has no message of its own for.
    dispatcher_ = new AppEventDispatcher(this);
    dispatcher_->otherwise([this](AppEvent& e) { on_result(e.code()); });
    // Registered last, when the dispatcher that takes the posted codes is in place, since messages
    // can arrive from here on.
    client_.add_handler(this);
}

LoginDialog::~LoginDialog() {
    // No handler call may run into a half-destroyed window.
    client_.remove_handler(this);
    // Only initialise() raised the counter, so a window that was never shown must not lower it.
    if (initialised_) --g_open_login_windows;
}

QWidget* LoginDialog::control(const QString& name) const { return find_control(root_, name); }

MainFrame* LoginDialog::opened_main_window() const { return main_window_.data(); }

// The state lives in checks_, not in the label. A name that was never set counts as unchecked.
bool LoginDialog::is_checked(const QString& name) const {
    auto it = checks_.find(name);
    return it != checks_.end() && it->second;
}

void LoginDialog::set_text(const QString& name, const QString& markup) {
    if (auto* label = find_control<CRichLabel>(root_, name)) label->setText(markup);
}

// Records the state first and then redraws the label, so the state holds even when the layout
// lacks the control. It does not apply the link between the two account boxes; click() does that.
void LoginDialog::set_check(const QString& name, bool checked) {
    checks_[name] = checked;
    QString label = check_label(name);
    set_text(name, checked ? QStringLiteral("{l}{i imagelist.checkbox.png 6 0}") + label +
                                 QStringLiteral("{/l}")
                           : QStringLiteral("{l}{x 21}") + label + QStringLiteral("{/l}"));
    if (auto* box = find_control<CRichLabel>(root_, name)) box->set_checked(checked);
}

// Changes the caption only. Whether the button accepts clicks is set separately, in login() and
// on_result().
void LoginDialog::set_login_button(bool busy) {
    set_text(QStringLiteral("loginbtn"), busy ? kBusyText : kIdleText);
}

// A window can be shown many times, but the fields are filled and the counter raised on the first
// show only.
void LoginDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!initialised_) initialise();
}

void LoginDialog::initialise() {
    // Set before anything can return early, because the destructor relies on it to balance the
    // counter raised below.
    initialised_ = true;
    if (QWidget* bg = control(QStringLiteral("bg"))) {
        background_image_ = QStringLiteral("mini_firstrunbanner.png");
        // The colour is read as ARGB and written back with its alpha: 0x80FF0000 becomes
        // "#80ff0000" in the style sheet.
        QColor colour = QColor::fromRgba(background_color_);
        // The style's #bg selector matches by object name, which keeps the picture and colour off
        // the child widgets.
        bg->setObjectName(QStringLiteral("bg"));
        bg->setStyleSheet(QStringLiteral("QWidget#bg { border-image: url(:/skin/%1) 50 50 20 20; "
                                         "background-color: %2; }")
                              .arg(background_image_, colour.name(QColor::HexArgb)));
    }
    // A first start shows the agreement accepted and nothing remembered.
    set_check(QStringLiteral("savepwdchk"), false);
    set_check(QStringLiteral("autologinchk"), false);
    set_check(QStringLiteral("agreementchk"), true);
    set_login_button(false);
    ++g_open_login_windows;

    std::string username, password, logo;
    int auto_login = 0;
    try {
        // Only the row with the highest id is used, whatever other accounts are stored. With no
        // row, or a database that cannot be read, the method returns and the first-start state set
        // above stays.
        CppSQLite3Query q = db_.exec_query("select * from Account_tbl order by id desc");
        if (q.eof()) return;
        username = q.get_string_field("username");
        password = q.get_string_field("password");
        auto_login = q.get_int_field("isautologin");
        logo = q.get_string_field("loginlogo");
    } catch (const CppSQLite3Exception&) {
        return;
    }
    if (auto* picture = find_control<QLabel>(root_, QStringLiteral("LoginLogo"));
        picture != nullptr && !logo.empty()) {
        QPixmap pixmap;
        // The logo is stored as base64 text. Data that does not decode to a picture leaves the
        // layout's own picture in place.
        if (pixmap.loadFromData(QByteArray::fromBase64(QByteArray::fromStdString(logo)))) {
            picture->setPixmap(pixmap);
        }
    }
    set_check(QStringLiteral("agreementchk"), true);
    if (auto* user = find_control<QLineEdit>(root_, QStringLiteral("useredit"))) {
        // A stored row ticks this box even when its password is empty. The automatic login box
        // follows the row's own flag.
        set_check(QStringLiteral("savepwdchk"), true);
        user->setText(QString::fromStdString(username));
        if (auto* pwd = find_control<QLineEdit>(root_, QStringLiteral("pwdedit"))) {
            pwd->setText(QString::fromStdString(password));
        }
        set_check(QStringLiteral("autologinchk"), auto_login != 0);
        user->setFocus();
    }
    // Automatic login takes the stored pair directly and does not pass through login(), so no
    // field is checked and the row is not rewritten.
    if (auto_login != 0) {
        {
            // The credentials must be in place before start(), because on_message() reads them
            // from the client's thread once the connection opens.
            std::lock_guard lock(mutex_);
            account_ = username;
            password_ = password;
        }
        client_.start();
    }
}

// Turns a left-button release on a watched control into click(). A release outside the control's
// rectangle does nothing, so a press can be cancelled by dragging away.
bool LoginDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* w = qobject_cast<QWidget*>(watched);
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (w != nullptr && w->isEnabled() && mouse->button() == Qt::LeftButton &&
            w->rect().contains(mouse->position().toPoint())) {
            click(w->objectName());
            // Swallowing the release keeps the label from handling it as well; otherwise one click
            // could reach click() twice and flip a check box back.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The single entry point for mouse, keyboard and activated signals, keyed by control name. An
// unknown name does nothing.
void LoginDialog::click(const QString& name) {
    if (name == QLatin1String("closebtn")) {
        done(0);
    } else if (name == QLatin1String("savepwdchk")) {
        bool was = is_checked(name);
        set_check(name, !was);
        // Automatic login needs a saved password, so the two boxes move together: unticking this
        // one also unticks "autologinchk", while ticking it leaves the other alone.
        if (was) set_check(QStringLiteral("autologinchk"), false);
    } else if (name == QLatin1String("autologinchk")) {
        bool was = is_checked(name);
        set_check(name, !was);
        // The other half of the same rule: ticking automatic login also ticks "savepwdchk", and
        // unticking it leaves the saved account as it was.
        if (!was) set_check(QStringLiteral("savepwdchk"), true);
    } else if (name == QLatin1String("agreementchk")) {
        set_check(name, !is_checked(name));
    } else if (name == QLatin1String("showipbtn")) {
        if (QWidget* panel = control(QStringLiteral("ippanel"))) {
            // isHidden() reads the panel's own flag, so the toggle does not depend on whether its
            // parents are showing.
            panel->setVisible(panel->isHidden());
        }
    } else if (name == QLatin1String("agreementbtn")) {
        // Owned by this window through its parent, so it goes with the login window at the latest.
        // show() does not block.
        auto* agreement = new AgreementDialog(this);
        agreement->show();
    } else if (name == QLatin1String("loginbtn")) {
        // The button stays disabled while a login is under way, which also stops the Enter key
        // from starting a second one.
        if (QWidget* button = control(name); button == nullptr || button->isEnabled()) login();
    }
}

// Checks the agreement and the fields, stores the credentials, rewrites the account's row and
// starts the client. The outcome comes later through on_result(); nothing here waits for it.
void LoginDialog::login() {
    // Tested before the button is disabled, so this return has nothing to undo. A layout without
    // the box skips the test.
    if (control(QStringLiteral("agreementchk")) != nullptr &&
        !is_checked(QStringLiteral("agreementchk"))) {
        prompter().show_message(this, kCaption,
                                QStringLiteral("无法完成登录，请先接受《用户协议》"));
        return;
    }
    QWidget* button = control(QStringLiteral("loginbtn"));
    // From here on, each early return must enable the button again. After a start, on_result()
    // does so when the login is refused.
    if (button != nullptr) button->setEnabled(false);
    for (auto [edit, text] : {std::pair{"useredit", "请输入用户名"}, {"pwdedit", "请输入密码"}}) {
        // The fields are checked in order and the first empty one ends the attempt: with both
        // empty, only the user name is asked for.
        if (text_of(root_, edit).isEmpty()) {
            prompter().show_message(this, kCaption, QString::fromUtf8(text));
            if (QWidget* w = control(QString::fromLatin1(edit))) w->setFocus();
            if (button != nullptr) button->setEnabled(true);
            return;
        }
    }
    {
        std::lock_guard lock(mutex_);
        account_ = text_of(root_, "useredit").toStdString();
        password_ = text_of(root_, "pwdedit").toStdString();
    }
    // Reads account_ and password_ back under mutex_, so it must come after the block above, whose
    // lock has been released by now.
    remember_account();
    // The server settings are handed over before start(), so that the session begins with them.
    // Each is left alone when the layout has no control for it, but a blank address field is still
    // passed on.
    if (auto* only = find_control<QCheckBox>(root_, QStringLiteral("onlythisip"))) {
        client_.set_server_forced(only->isChecked());
    }
    if (control(QStringLiteral("ipedit")) != nullptr) {
        client_.set_server_address(text_of(root_, "ipedit").trimmed().toStdString());
    }
    client_.start();
    set_login_button(true);
}

// Replaces the account's row with one holding the current choices, carrying over the settings of
// the old row. The locals give an account without a row its defaults.
void LoginDialog::remember_account() {
    std::string account, password;
    {
        std::lock_guard lock(mutex_);
        account = account_;
        password = password_;
    }
    try {
        CppSQLite3Query q = db_.exec_query("select * from Account_tbl where username=?", {account});
        int auto_login = is_checked(QStringLiteral("autologinchk")) ? 1 : 0;
        int resendinv = 0, resendnum = 0, onlyemergency = 2047, showtel = 1, playsound = 1;
        std::string title, skin, logo;
        bool known = !q.eof();
        // The row is deleted further down, so whatever must outlive a login has to be read here
        // and written again below. A new column to be kept needs both steps.
        if (known) {
            resendinv = q.get_int_field("resendinv");
            resendnum = q.get_int_field("resendnum");
            onlyemergency = q.get_int_field("isonlyemergency");
            showtel = q.get_int_field("isshowtel");
            playsound = q.get_int_field("isplaysound");
            title = q.get_string_field("maintitle");
            skin = q.get_string_field("skin");
            logo = q.get_string_field("loginlogo");
            std::lock_guard lock(g_title_mutex);
            g_main_title = title;
        }
        // Closes the read before the same table is changed.
        q.finalize();
        bool save = is_checked(QStringLiteral("savepwdchk"));
        // For a known account the old row goes and no other row keeps automatic login.
        if (known) {
            db_.exec_dml("delete from Account_tbl where username = ?", {account});
            db_.exec_dml("update Account_tbl set isautologin = 0");
        }
        // With "savepwdchk" unticked, the row is still written, but with an empty password and
        // automatic login 0, even if that box were ticked. No id is given here; initialise() later
        // picks the row with the highest one.
        db_.exec_dml(
            "insert into Account_tbl (isautologin,resendinv,resendnum,isonlyemergency,"
            "isshowtel,isplaysound,username,password,maintitle,skin) values "
            "(?,?,?,?,?,?,?,?,?,?)",
            {save ? auto_login : 0, resendinv, resendnum, onlyemergency, showtel, playsound,
             account, save ? password : std::string(), title, skin});
        // The logo is not among the inserted columns, so it is put back by a second statement.
        db_.exec_dml("update Account_tbl set loginlogo=? where username=?", {logo, account});
    } catch (const CppSQLite3Exception&) {
        // Remembering the account is a convenience; the login goes on without it.
    }
}

// Runs on the client's thread and handles two cases: a connection that has opened, answered with
// the credentials, and a login reply, turned into a posted code.
void LoginDialog::on_message(const IResponse& message) {
    if (message.is_open() && message.has_result()) {
        // Copied out so that mutex_ is not held during the call into the client.
        std::string account, password;
        {
            std::lock_guard lock(mutex_);
            account = account_;
            password = password_;
        }
        client_.AccRegister(account, password);
        return;
    }
    // Replies to other requests also reach this handler and are left alone.
    if (message.get_sign() != sign::kLogin) return;
    int code = message.get_result();
    if (code == result::kServerError) {
        // Stored before the code is posted, so on_result() finds the text that belongs to it.
        std::lock_guard lock(mutex_);
        server_message_ = message.get_string("Message");
    }
    // Stopped at once, on this thread: a session left running with the refused
    // credentials would log in again by itself after a reconnection and open a main
    // window nobody asked for.
    if (code != result::kOk) client_.stop();
    // Posted rather than handled here, because widgets may be touched only on the window's thread.
    post_app_event(this, code);
}

// Ends the attempt. Success opens the main window and closes this one with result 1; every other
// code shows a message and makes the button usable again.
void LoginDialog::on_result(int code) {
    if (code != 0) client_.stop();
    QString text;
    QString caption = kCaption;
    switch (code) {
        case result::kOk:
            // The main window exists before this one closes. The button stays disabled on this
            // path, as the dialog is finished.
            open_main_window();
            done(1);
            return;
        case result::kAlreadyLoggedIn:
            text = QStringLiteral("此帐号已登录！");
            break;
        case result::kWrongPassword:
            text = QStringLiteral("用户名或密码错误！");
            break;
        case result::kLocked:
            text = QStringLiteral("您的网络异常，请检查您的网络，在确保网络畅通之后重新登陆。");
            break;
        case result::kServerError: {
            // The lock ends with this case's braces, so the prompt below is not shown with mutex_
            // held, which would block on_message().
            std::lock_guard lock(mutex_);
            text = server_message_.empty() ? QStringLiteral("服务器错误！")
                                           : QString::fromStdString(server_message_);
            caption = QStringLiteral("错误");
            break;
        }
        default:
            // A refusal the window has no words of its own for: say so, with the code.
            text = QStringLiteral("登录失败（错误代码：%1），请稍后重新登录。").arg(code);
            break;
    }
    if (!text.isEmpty()) prompter().show_message(this, caption, text);
    // Undoes what login() did, after the prompt has been shown, so the user can try again with the
    // fields as they were.
    if (QWidget* button = control(QStringLiteral("loginbtn"))) button->setEnabled(true);
    set_login_button(false);
}

void LoginDialog::open_main_window() {
    // The window this login replaces lets go of the session before the new one takes it.
    emit main_window_opening();
    // The reference city comes from the session, so the choice can be made only after a successful
    // login. "长沙" gets its own window class, any other city the general one.
    MainFrame* frame = client_.get_reference_city() == "长沙" ? new MainFrameHN(client_, db_)
                                                              : new MainFrame(client_, db_);
    frame->setWindowTitle(QStringLiteral("Tarvo2016"));
    // 800 x 800 when restored, within the screen and centred; maximised at first.
    place_on_screen(frame, QSize(800, 800));
    frame->showMaximized();
    main_window_ = frame;
    emit main_window_opened(frame);
}

// Escape is swallowed because QDialog would otherwise close the window on it.
void LoginDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) return;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter moves to the first empty field instead of logging in: with a name typed and no
        // password, the focus goes to "pwdedit" and no prompt appears.
        for (const char* name : {"useredit", "pwdedit"}) {
            auto* edit = find_control<QLineEdit>(root_, QString::fromLatin1(name));
            if (edit != nullptr && edit->text().isEmpty()) {
                edit->setFocus();
                return;
            }
        }
        // Goes through click() rather than login() so that the disabled button is respected.
        click(QStringLiteral("loginbtn"));
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace kemo
