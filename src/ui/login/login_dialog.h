#pragma once
// The login window: remembers the last account, logs in automatically when asked to,
// insists on the user agreement, opens the session and sends the account call, and on
// success opens the main window and closes with result 1.
#include <QDialog>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "clientcomm/cgc_client_handler.h"
#include "ui/framework/control_routes.h"

namespace kemo {

class AppEvent;
class AppEventDispatcher;
class WindowContext;

class LoginDialog : public QDialog, public CgcClientHandler {
    Q_OBJECT
  public:
    static constexpr int kResultCode = 2024;  // the window message the handler posts

    // `background_image` and `background_color` come from the opener (empty and 0 at
    // start-up). Registers the window with the session as a response handler.
    LoginDialog(WindowContext& context, QString background_image, std::uint32_t background_color,
                QWidget* parent = nullptr);
    ~LoginDialog() override;

    // The named control's "click": what the window does for that control (the table of
    // controls()).
    void click(const QString& name);
    const ControlRoutes& controls() const { return controls_; }
    bool is_checked(const QString& name) const;
    QWidget* control(const QString& name) const;
    // The main window opened by a successful login (a MainFrame).
    QWidget* opened_main_window() const;
    const QString& background_image() const { return background_image_; }

    void on_message(const IResponse& message) override;

  signals:
    // Just before the main window of a successful login is created, and after.
    void main_window_opening();
    void main_window_opened(QWidget* window);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void initialise();
    void set_check(const QString& name, bool checked);
    void login();
    void remember_account();
    void on_result(int code);
    void open_main_window();
    void set_login_button(bool busy);
    void set_text(const QString& name, const QString& markup);

    void declare_controls();

    WindowContext& context_;
    ControlRoutes controls_;
    QString background_image_;
    std::uint32_t background_color_;
    QWidget* root_ = nullptr;
    std::map<QString, bool> checks_;
    AppEventDispatcher* dispatcher_ = nullptr;
    bool initialised_ = false;
    QPointer<QWidget> main_window_;

    mutable std::mutex mutex_;  // guards what the handler reads and writes
    std::string account_;
    std::string password_;
    std::string server_message_;
};

// True while a login window is open (from its initialisation until it is destroyed).
bool login_window_open();
// The title of the account that last logged in by button (Account_tbl.maintitle).
std::string main_title();

}  // namespace kemo
