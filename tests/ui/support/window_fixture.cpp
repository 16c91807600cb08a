/*
 * Sets up one client against a server on loopback and drives its login window as a user would. A
 * Desk opens its database first, then the block list on it, and reconnect() builds the session and
 * the window context on top. log_in() fills in the dialog, clicks, and relies on wait_until() to
 * run the event loop until the main window has data.
 */
#include "window_fixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include "clientcomm/client_settings.h"
#include "db/local_database.h"
#include "platform/deployment_settings.h"
#include "ui/list/message_list.h"
#include "ui/login/login_dialog.h"
#include "ui/main/main_frame.h"

namespace kemo {

// Tests the condition before each 10 ms pause and once more after the last one, so `ms` of 0 still
// checks once. With 25 it pauses three times. Time spent inside `done` is not counted.
bool wait_until(const std::function<bool()>& done, int ms) {
    for (int waited = 0; waited < ms; waited += 10) {
        if (done()) return true;
        QTest::qWait(10);
    }
    return done();
}

Desk::Desk(std::uint16_t sotp_port, std::uint16_t probe_port, bool probing) {
    // No web back end unless a test names one: port 1 on loopback refuses at once, so the
    // windows' side fetches end quietly and nothing outside the test answers them.
    deployment.web_host = "127.0.0.1";
    deployment.web_side_port = 1;
    // The left web panel starts the web engine; the tests that are about it turn it on.
    deployment.web_left_panel = false;
    // The deployment values are handed over here, so the web settings above have to be in place
    // before this call.
    LocalDatabaseOutcome outcome =
        open_local_database(db, dir.filePath("KemoConfig.db").toStdString(), deployment);
    if (!outcome.opened) throw std::runtime_error("the test database cannot be opened");
    blocks = std::make_unique<BlockList>(db);
    reconnect(sotp_port, probe_port, probing);
}

void Desk::reconnect(std::uint16_t sotp_port, std::uint16_t probe_port, bool probing) {
    ClientSettings settings;
    settings.servers = {"127.0.0.1"};
    settings.sotp_port = sotp_port;
    settings.probe_port = probe_port;
    settings.probing = probing;
    settings.reconnect_wait = std::chrono::milliseconds(50);
    // The context was built from *client, so it goes first. The old session is also gone before
    // its successor is constructed, so two never exist side by side.
    context_.reset();
    client.reset();
    client = clock ? std::make_unique<CgcBaseClient>(settings, clock)
                   : std::make_unique<CgcBaseClient>(settings);
    context_ = std::make_unique<WindowContext>(*client, db, *blocks, deployment,
                                               std::filesystem::path(dir.path().toStdString()));
    client->set_app_name("Logistics");
    // Without probing, the session is given its one address directly and held to it.
    if (!probing) {
        client->set_server_address("127.0.0.1");
        client->set_server_forced(true);
    }
}

// The dialog's layout must hold these four controls, with these names and widget types.
void type_in(LoginDialog& dialog, const QString& user, const QString& password) {
    qobject_cast<QLineEdit*>(dialog.control(QStringLiteral("useredit")))->setText(user);
    qobject_cast<QLineEdit*>(dialog.control(QStringLiteral("pwdedit")))->setText(password);
    qobject_cast<QLineEdit*>(dialog.control(QStringLiteral("ipedit")))->setText("127.0.0.1");
    qobject_cast<QCheckBox*>(dialog.control(QStringLiteral("onlythisip")))->setChecked(true);
}

MainFrame* main_window_of(const LoginDialog& dialog) {
    return qobject_cast<MainFrame*>(dialog.opened_main_window());
}

MainFrame* log_in(Desk& desk, const char* account, bool auto_login) {
    LoginDialog dialog(desk.context(), QString(), 0);
    dialog.show();
    type_in(dialog, QString::fromUtf8(account), QStringLiteral("demo123"));
    if (auto_login) dialog.click(QStringLiteral("autologinchk"));
    dialog.click(QStringLiteral("loginbtn"));
    // The click only starts the login; the window appears while the event loop runs. A refused or
    // unanswered login ends here with null after the default ten seconds.
    if (!wait_until([&] { return dialog.opened_main_window() != nullptr; })) return nullptr;
    MainFrame* frame = main_window_of(dialog);
    // The result is not checked: an account whose list stays at zero waits the full time, and its
    // frame is still returned.
    wait_until([&] { return frame->master() != nullptr && frame->master()->total() > 0; });
    return frame;
}

}  // namespace kemo
