#pragma once
// What the window tests and the window tools share: a client's world (a database in a
// temporary folder and a session object aimed at a server on loopback), logging in
// through the login window as a user would, and a prompter that records what the
// windows show instead of blocking on message boxes.
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "clientcomm/cgc_base_client.h"
#include "db/cppsqlite3_db.h"
#include "info/block_list.h"
#include "platform/deployment_settings.h"
#include "ui/framework/prompter.h"
#include "ui/window_context.h"

namespace kemo {

class LoginDialog;
class MainFrame;

struct Shown {
    QString caption, text;
};

// Answers questions with Yes and records what the windows show.
class RecordingPrompter : public Prompter {
  public:
    bool ask_yes_no(QWidget*, const QString& caption, const QString& text) override {
        shown.push_back({caption, text});
        return true;
    }
    void show_message(QWidget*, const QString& caption, const QString& text) override {
        shown.push_back({caption, text});
    }
    std::vector<Shown> shown;
};

// Runs the event loop until `done` or `ms` have passed; whether it became done.
bool wait_until(const std::function<bool()>& done, int ms = 10000);

// One client's world: a database in a temporary folder, a session object aimed at the
// server's SOTP port on 127.0.0.1 (only that address, or probed on `probe_port`), its own
// block list and the window context of all three.
struct Desk {
    QTemporaryDir dir;
    CppSQLite3DB db;
    std::unique_ptr<CgcBaseClient> client;
    std::unique_ptr<BlockList> blocks;
    // The built-in deployment values, which a test may change before it opens a window.
    DeploymentSettings deployment;
    // The session's clock; a test that sets its own calls reconnect() to use it.
    std::shared_ptr<const TickClock> clock;

    Desk(std::uint16_t sotp_port, std::uint16_t probe_port, bool probing = false);
    // A new session object (as at the next start of the program), and a new context.
    void reconnect(std::uint16_t sotp_port, std::uint16_t probe_port, bool probing = false);
    WindowContext& context() { return *context_; }
    int count(const char* sql) { return db.exec_scalar(sql); }

  private:
    std::unique_ptr<WindowContext> context_;
};

// The main window a login window opened, or null.
MainFrame* main_window_of(const LoginDialog& dialog);

// Types the account and password into the login window, with the test server as the one
// address to use.
void type_in(LoginDialog& dialog, const QString& user, const QString& password);

// Logs `account` (password "demo123") in through a new login window; the main window it
// opened, once its live list has its first count, or null.
MainFrame* log_in(Desk& desk, const char* account, bool auto_login = false);

}  // namespace kemo
