/*
 * Takes a login from the form to an open main window. The login button checks the form, stores the
 * credentials and starts the client; on_message() sends the account call once the session is open
 * and posts the login's result code; on_result() then opens the main window or reports the
 * refusal. A stored auto-login joins this path at the client start. Handler calls may arrive on
 * another thread, so mutex_ guards the strings they share with the window, and widgets are left to
 * the posted event.
 */
#include "ui/login/login_dialog.h"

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
#include "db/account_store.h"
#include "db/cppsqlite3_exception.h"
#include "ui/framework/app_event.h"
#include "ui/framework/prompter.h"
#include "ui/framework/skin_loader.h"
#include "ui/login/agreement_dialog.h"
#include "ui/widgets/rich_label.h"
#include "ui/window_context.h"

namespace kemo {
namespace {

// A count rather than a flag, so that with two windows open login_window_open() stays true until
// both are destroyed.
std::atomic<int> g_open_login_windows{0};
// Guards g_main_title, which remember_account() writes and main_title() copies out.
std::mutex g_title_mutex;
std::string g_main_title;

const QString kCaption = QStringLiteral("提示");
const QString kIdleText = QStringLiteral("{f 微软雅黑 14}{c #FFFFFF}登  录{/c}{/f}");
const QString kBusyText = QStringLiteral("{f 微软雅黑 14}{c #FFFFFF}正在登录中{/c}{/f}");

// Any other name gets the agreement wording, so a further check box needs its own case here.
QString check_label(const QString& name) {
    if (name == QLatin1String("savepwdchk")) return QStringLiteral("记住我的帐号");
    if (name == QLatin1String("autologinchk")) return QStringLiteral("自动登录");
    return QStringLiteral("已阅读并同意");
}

// A missing field reads as empty, which login() treats as not filled in.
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

LoginDialog::LoginDialog(WindowContext& context, QString background_image,
                         std::uint32_t background_color, QWidget* parent)
    : QDialog(parent),
      context_(context),
      background_image_(std::move(background_image)),
      background_color_(background_color) {
    setObjectName(QStringLiteral("LoginDialog"));
    setWindowTitle(QStringLiteral("登录"));
    QString error;
    root_ = load_layout(QStringLiteral("logindialog.xml"), this, &error);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    if (root_ != nullptr) box->addWidget(root_);
    // Mouse clicks on these four reach click() through eventFilter(); a label's own activated
    // signal leads to the same route.
    for (const char* name : {"savepwdchk", "autologinchk", "agreementchk", "loginbtn"}) {
        const QString n = QString::fromLatin1(name);
        if (QWidget* w = control(n)) w->installEventFilter(this);
        // Labels that act as check boxes and as the login button, for screen readers too.
        if (auto* label = find_control<CRichLabel>(root_, n)) {
            label->set_kind(n.endsWith(QLatin1String("chk")) ? CRichLabel::Kind::CheckBox
                                                             : CRichLabel::Kind::Button);
            connect(label, &CRichLabel::activated, this, [this, n] { click(n); });
        }
    }
    declare_controls();
    controls_.connect_buttons(root_, this);
    // Every result code comes here, also those the window has no message of its own for.
    dispatcher_ = new AppEventDispatcher(this);
    dispatcher_->otherwise([this](AppEvent& e) { on_result(e.code()); });
    // Registered once the dispatcher exists, because handler calls may come from here on and their
    // codes need a receiver.
    context_.client.add_handler(this);
}

LoginDialog::~LoginDialog() {
    // No handler call may run into a half-destroyed window.
    context_.client.remove_handler(this);
    // Only initialise() raises the count, so a window that was never shown must not lower it.
    if (initialised_) --g_open_login_windows;
}

QWidget* LoginDialog::control(const QString& name) const { return find_control(root_, name); }

QWidget* LoginDialog::opened_main_window() const { return main_window_.data(); }

// A name that was never set reads as unchecked.
bool LoginDialog::is_checked(const QString& name) const {
    auto it = checks_.find(name);
    return it != checks_.end() && it->second;
}

void LoginDialog::set_text(const QString& name, const QString& markup) {
    if (auto* label = find_control<CRichLabel>(root_, name)) label->setText(markup);
}

// Keeps three things in step: checks_, which is_checked() answers from, the label's markup, and
// the checked state the label reports.
void LoginDialog::set_check(const QString& name, bool checked) {
    checks_[name] = checked;
    QString label = check_label(name);
    set_text(name, checked ? QStringLiteral("{l}{i imagelist.checkbox.png 6 0}") + label +
                                 QStringLiteral("{/l}")
                           : QStringLiteral("{l}{x 21}") + label + QStringLiteral("{/l}"));
    if (auto* box = find_control<CRichLabel>(root_, name)) box->set_checked(checked);
}

void LoginDialog::set_login_button(bool busy) {
    set_text(QStringLiteral("loginbtn"), busy ? kBusyText : kIdleText);
}

void LoginDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Showing a hidden window again must not repeat this: it would reset the form and count the
    // window twice.
    if (!initialised_) initialise();
}

// Puts the form in its first-start state, then lays the newest stored account over it if one can
// be read.
void LoginDialog::initialise() {
    initialised_ = true;
    if (QWidget* bg = control(QStringLiteral("bg"))) {
        background_image_ = QStringLiteral("mini_firstrunbanner.png");
        QColor colour = QColor::fromRgba(background_color_);
        bg->setObjectName(QStringLiteral("bg"));
        // The #bg selector keeps the style on this widget; a rule without a selector would also
        // reach its child controls. The object name set above has to match it.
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

    std::optional<StoredAccount> newest;
    try {
        newest = AccountStore(context_.db).newest();
    } catch (const CppSQLite3Exception&) {
        // An unreadable file looks like a first start.
    }
    if (!newest) return;
    const std::string& username = newest->username;
    const std::string& password = newest->password;
    const std::string& logo = newest->loginlogo;
    const int auto_login = newest->isautologin;
    if (auto* picture = find_control<QLabel>(root_, QStringLiteral("LoginLogo"));
        picture != nullptr && !logo.empty()) {
        QPixmap pixmap;
        // The logo is stored as base64 image data; if it does not load, the picture from the
        // layout stays.
        if (pixmap.loadFromData(QByteArray::fromBase64(QByteArray::fromStdString(logo)))) {
            picture->setPixmap(pixmap);
        }
    }
    set_check(QStringLiteral("agreementchk"), true);
    if (auto* user = find_control<QLineEdit>(root_, QStringLiteral("useredit"))) {
        // A stored account was a remembered one, so the box is ticked again along with the filled
        // fields.
        set_check(QStringLiteral("savepwdchk"), true);
        user->setText(QString::fromStdString(username));
        if (auto* pwd = find_control<QLineEdit>(root_, QStringLiteral("pwdedit"))) {
            pwd->setText(QString::fromStdString(password));
        }
        set_check(QStringLiteral("autologinchk"), auto_login != 0);
        user->setFocus();
    }
    // Auto-login takes the credentials straight from the store and starts the client without going
    // through login() and its form checks.
    if (auto_login != 0) {
        {
            std::lock_guard lock(mutex_);
            account_ = username;
            password_ = password;
        }
        context_.client.start();
    }
}

bool LoginDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* w = qobject_cast<QWidget*>(watched);
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Acts on a left release inside the control, so a press dragged out and let go elsewhere
        // does nothing. Disabled controls are passed over, which keeps the login button inert
        // while a login is under way.
        if (w != nullptr && w->isEnabled() && mouse->button() == Qt::LeftButton &&
            w->rect().contains(mouse->position().toPoint())) {
            click(w->objectName());
            // Swallows the release, so the control does not handle the same click a second time.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void LoginDialog::declare_controls() {
    controls_.on(QStringLiteral("closebtn"), [this] { done(0); });
    controls_.on(QStringLiteral("savepwdchk"), [this] {
        const bool was = is_checked(QStringLiteral("savepwdchk"));
        set_check(QStringLiteral("savepwdchk"), !was);
        // Auto-login relies on the stored account, so forgetting the account switches it off too.
        if (was) set_check(QStringLiteral("autologinchk"), false);
    });
    controls_.on(QStringLiteral("autologinchk"), [this] {
        const bool was = is_checked(QStringLiteral("autologinchk"));
        set_check(QStringLiteral("autologinchk"), !was);
        // The other half of that rule: ticking auto-login ticks the remember box, while unticking
        // it leaves the remember box alone.
        if (!was) set_check(QStringLiteral("savepwdchk"), true);
    });
    controls_.on(QStringLiteral("agreementchk"), [this] {
        set_check(QStringLiteral("agreementchk"), !is_checked(QStringLiteral("agreementchk")));
    });
    controls_.on(QStringLiteral("showipbtn"), [this] {
        // isHidden() looks at the panel's own flag, whereas isVisible() is also false when a
        // parent is hidden.
        if (QWidget* panel = control(QStringLiteral("ippanel")))
            panel->setVisible(panel->isHidden());
    });
    controls_.on(QStringLiteral("agreementbtn"), [this] {
        // No pointer is kept: the dialog deletes itself on closing, and as a child of this window
        // it goes with it at the latest.
        auto* agreement = new AgreementDialog(this);
        agreement->show();
    });
    controls_.on(QStringLiteral("loginbtn"), [this] {
        // The Enter key runs this route without looking at the button, so the test here is what
        // stops a second login while one is running. A layout without the button counts as
        // enabled.
        if (QWidget* button = control(QStringLiteral("loginbtn"));
            button == nullptr || button->isEnabled()) {
            login();
        }
    });
}

void LoginDialog::click(const QString& name) { controls_.run(name); }

void LoginDialog::login() {
    // The agreement is demanded only when the layout has a box for it.
    if (control(QStringLiteral("agreementchk")) != nullptr &&
        !is_checked(QStringLiteral("agreementchk"))) {
        prompter().show_message(this, kCaption,
                                QStringLiteral("无法完成登录，请先接受《用户协议》"));
        return;
    }
    QWidget* button = control(QStringLiteral("loginbtn"));
    // Enabled again on the early return below; once the client is started, it stays disabled until
    // on_result() reports a refusal.
    if (button != nullptr) button->setEnabled(false);
    // The user name comes first: with both fields empty only its prompt appears, and the focus
    // goes there.
    for (auto [edit, text] : {std::pair{"useredit", "请输入用户名"}, {"pwdedit", "请输入密码"}}) {
        if (text_of(root_, edit).isEmpty()) {
            prompter().show_message(this, kCaption, QString::fromUtf8(text));
            if (QWidget* w = control(QString::fromLatin1(edit))) w->setFocus();
            if (button != nullptr) button->setEnabled(true);
            return;
        }
    }
    {
        // Filled before the client starts, because on_message() reads both as soon as the session
        // is open.
        std::lock_guard lock(mutex_);
        account_ = text_of(root_, "useredit").toStdString();
        password_ = text_of(root_, "pwdedit").toStdString();
    }
    remember_account();
    if (auto* only = find_control<QCheckBox>(root_, QStringLiteral("onlythisip"))) {
        context_.client.set_server_forced(only->isChecked());
    }
    // Tested for presence because text_of() gives an empty string for a missing field, and the
    // client would be handed an empty address.
    if (control(QStringLiteral("ipedit")) != nullptr) {
        context_.client.set_server_address(text_of(root_, "ipedit").trimmed().toStdString());
    }
    context_.client.start();
    set_login_button(true);
}

// Called before the client starts, so the choice goes to the store whether or not the login later
// succeeds. The credentials are copied first, so that mutex_ is not held during the database work.
void LoginDialog::remember_account() {
    LoginChoice choice;
    {
        std::lock_guard lock(mutex_);
        choice.username = account_;
        choice.password = password_;
    }
    choice.remember_account = is_checked(QStringLiteral("savepwdchk"));
    choice.auto_login = is_checked(QStringLiteral("autologinchk"));
    try {
        // When no title comes back, the previous one stays.
        if (auto title = AccountStore(context_.db).remember_login(choice)) {
            std::lock_guard lock(g_title_mutex);
            g_main_title = *title;
        }
    } catch (const CppSQLite3Exception&) {
        // Remembering the account is a convenience; the login goes on without it.
    }
}

// Acts on two kinds of message, the opening of the session and the answer to the login; others are
// ignored.
void LoginDialog::on_message(const IResponse& message) {
    if (message.is_open() && message.has_result()) {
        // Copied out so that the lock is free again before the account call is made.
        std::string account, password;
        {
            std::lock_guard lock(mutex_);
            account = account_;
            password = password_;
        }
        context_.client.AccRegister(account, password);
        return;
    }
    if (message.get_sign() != sign::kLogin) return;
    int code = message.get_result();
    // The text is stored before the code is posted, so on_result() finds it in place.
    if (code == result::kServerError) {
        std::lock_guard lock(mutex_);
        server_message_ = message.get_string("Message");
    }
    // Stopped at once, on this thread: a session left running with the refused
    // credentials would log in again by itself after a reconnection and open a main
    // window nobody asked for.
    if (code != result::kOk) context_.client.stop();
    // Widgets belong to the window's thread, so only the code is passed on, for success as well as
    // refusal.
    post_app_event(this, code);
}

// Success closes the dialog with 1. Any other code leaves it open with the button enabled again,
// so the user can correct the fields and retry.
void LoginDialog::on_result(int code) {
    if (code != result::kOk) context_.client.stop();
    QString text;
    QString caption = kCaption;
    switch (code) {
        case result::kOk:
            // Opened before done(1), so main_window_ is already set when the dialog's result is
            // delivered.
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
            // Held against on_message(), which writes this text; the block ends the lock before
            // the message is shown.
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
    if (QWidget* button = control(QStringLiteral("loginbtn"))) button->setEnabled(true);
    set_login_button(false);
}

void LoginDialog::open_main_window() {
    // The window this login replaces lets go of the session before the new one takes it.
    emit main_window_opening();
    QWidget* frame = context_.navigator.open_main_window();
    // The guarded pointer turns null when the main window is destroyed, so opened_main_window()
    // can return null even after a successful login.
    main_window_ = frame;
    emit main_window_opened(frame);
}

void LoginDialog::keyPressEvent(QKeyEvent* event) {
    // QDialog would close on Escape; dropping the key keeps the window open.
    if (event->key() == Qt::Key_Escape) return;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter moves to the first empty field before it submits: with a name typed and no
        // password, the focus goes to pwdedit and no prompt appears.
        for (const char* name : {"useredit", "pwdedit"}) {
            auto* edit = find_control<QLineEdit>(root_, QString::fromLatin1(name));
            if (edit != nullptr && edit->text().isEmpty()) {
                edit->setFocus();
                return;
            }
        }
        click(QStringLiteral("loginbtn"));
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace kemo
