#include "app/client_startup.h"

#include <unistd.h>

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <optional>
#include <vector>

#include "clientcomm/cgc_base_client.h"
#include "clientcomm/cgc_client_handler.h"
#include "clientcomm/client_settings.h"
#include "clientcomm/response.h"
#include "clientcomm/sotp_vocabulary.h"
#include "db/app_store.h"
#include "db/cppsqlite3_db.h"
#include "db/local_database.h"
#include "info/block_list.h"
#include "market/market_service.h"
#include "platform/command_line.h"
#include "platform/deployment_settings.h"
#include "platform/desktop_launcher.h"
#include "platform/install_layout.h"
#include "platform/launch_options.h"
#include "platform/package_managed.h"
#include "platform/private_folder.h"
#include "platform/process_control.h"
#include "platform/restart_marker.h"
#include "platform/shared_process_id.h"
#include "platform/single_instance.h"
#include "platform/user_folders.h"
#include "platform/user_registry.h"
#include "ui/accessibility.h"
#include "ui/framework/app_event.h"
#include "ui/framework/program_icon.h"
#include "ui/framework/program_style.h"
#include "ui/framework/prompter.h"
#include "ui/login/login_dialog.h"
#include "ui/main/main_frame.h"
#include "ui/main/main_frame_codes.h"
#include "ui/main/side_content.h"
#include "ui/skins/skin_install.h"
#include "ui/skins/skin_picture_loader.h"
#include "ui/web/web_engine_setup.h"
#include "ui/web/web_profile.h"
#include "ui/web/web_view.h"
#include "ui/web/web_warm_up.h"
#include "ui/window_context.h"
#include "update/build_info.h"
#include "update/crash_handler.h"
#include "update/crash_report.h"
#include "update/packaged_update.h"
#include "update/update_download.h"
#include "update/update_state.h"
#include "update/update_thread.h"
#include "update/updater.h"

namespace kemo {
namespace {

namespace fs = std::filesystem;

// Wakes the update thread with every login answer, for as long as it lives.
class LoginNudge : public CgcClientHandler {
  public:
    LoginNudge(IClient& client, UpdateThread& thread) : client_(client), thread_(thread) {
        client_.add_handler(this);
    }
    ~LoginNudge() override { client_.remove_handler(this); }
    LoginNudge(const LoginNudge&) = delete;
    LoginNudge& operator=(const LoginNudge&) = delete;
    void on_message(const IResponse& message) override {
        if (message.get_sign() == sign::kLogin) thread_.nudge();
    }

  private:
    IClient& client_;
    UpdateThread& thread_;
};
constexpr const char* kProgramName = "kemo-client";
const QString kCaption = QStringLiteral("提示");

std::string with_slash(const fs::path& folder) {
    std::string text = folder.string();
    if (text.empty() || text.back() != '/') text += '/';
    return text;
}

// Deletes the windows still open that hold web views: the views' pages must be gone
// before the web profile they use.
void close_remaining_web_windows() {
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->parentWidget() == nullptr && !window->findChildren<CWebView*>().isEmpty())
            windows.append(window);
    }
    for (const QPointer<QWidget>& window : windows) delete window.data();
}

// The main windows open now (one, or none before the login).
template <typename Action>
void for_each_main_frame(Action action) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* frame = qobject_cast<MainFrame*>(window)) action(*frame);
    }
}

// The applications of the account's tree (the list stored at an earlier login).
std::size_t stored_applications(CppSQLite3DB& db) {
    try {
        return AppStore(db).apps().size();
    } catch (const CppSQLite3Exception&) {
        return 0;
    }
}

}  // namespace

std::string instance_lock_name() { return "Global.KemoClientMutex_361920"; }

std::string shared_memory_name() { return client_shared_memory_name(); }

const char* const kPreviousClientStillRunning = "之前的程序未能关闭，请稍后再运行本程序！";

InstanceClaim claim_single_instance(SingleInstanceLock& lock, std::uint32_t previous,
                                    std::chrono::milliseconds retry_every,
                                    std::chrono::milliseconds give_up_after) {
    if (lock.try_lock()) return InstanceClaim::Taken;
    if (!prompter().ask_yes_no(nullptr, kCaption,
                               QStringLiteral("客户端不能重复运行，是否关闭之前的程序！"))) {
        return InstanceClaim::Declined;
    }
    if (previous != 0 && previous != std::uint32_t(::getpid()) &&
        is_own_program(previous, kProgramName)) {
        end_process(previous);
    }
    // The lock passes to this client once the other one has ended.
    if (lock.try_lock_within(give_up_after, retry_every)) return InstanceClaim::Taken;
    prompter().show_message(nullptr, kCaption, QString::fromUtf8(kPreviousClientStillRunning));
    return InstanceClaim::StillRunning;
}

void prepare_application() {
    // Desktops match the windows to the installed desktop entry by this id.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kemo.Kemo"));
    QApplication::setWindowIcon(program_icon());
    install_accessibility();
}

int run_client(int argc, char** argv) {
    // The options ("--config FILE") come first; what follows is the command line.
    const LaunchOptions options = parse_launch_options(argc, argv);
    const std::optional<fs::path> config = options.config;
    std::vector<const char*> args{argc > 0 ? argv[0] : kProgramName};
    for (const std::string& word : options.command_line) args.push_back(word.c_str());
    // Every start of the client by the client carries the settings of this one.
    const std::vector<std::string> own_settings = settings_arguments(effective_config_file(config));
    DeploymentSettings deployment;
    try {
        deployment = DeploymentSettings::load(config);
    } catch (const ConfigError& error) {
        std::fprintf(stderr, "kemo-client: %s\n", error.what());
        return 2;
    }

    // 1. The session object exists before anything else.
    configure_client(client_settings_from(deployment));
    IClient* client = get_client();
    if (client == nullptr) {
        std::fprintf(stderr, "kemo-client: the session could not be created\n");
        return 1;
    }

    // 3. The crash handler: a crash from here on is reported by kemo-crash-reporter.
    const fs::path data = client_data_folder();
    install_crash_handler({helper_program(program_folder(), "kemo-crash-reporter").string(),
                           "Tarvo2016", data.string(), deployment.web_host,
                           deployment.web_report_port, kVersionName});

    // 4. Data, skin and plug-in folders.
    std::error_code ignored;
    make_private_folder(data, ignored);
    fs::create_directories(data / "Skin", ignored);
    fs::create_directories(data / "Plugs", ignored);

    // 5. The previous client's process id.
    const std::uint32_t previous = SharedProcessId::read(shared_memory_name());

    // 6. Updater mode: this program is the verified new build, started by the client.
    const std::string command_line = join_command_line(int(args.size()), args.data());
    if (const std::optional<std::string> target = updater_target(command_line)) {
        UpdaterJob job;
        job.self = program_path();
        job.target = *target;
        job.data_folder = data;
        job.download_target = update_download_target(application_data_folder());
        job.client_pid = previous;
        job.own_version_code = kVersionCode;
        job.client_version_code = options.replaces_version;
        job.restart_arguments = own_settings;
        run_updater(job);
        return 0;
    }
    // This program has started once since it replaced the previous one.
    fs::remove(previous_program_path(program_path()), ignored);

    // 7 (first try). The lock is usually free: taken now, the local database (whose key
    // takes a while to derive) opens on a thread of its own while the application object
    // and the style are made. Otherwise the claim below asks the user, as ever.
    SingleInstanceLock lock(runtime_folder(), instance_lock_name());
    const bool locked_at_once = lock.try_lock();
    CppSQLite3DB db;
    const fs::path database_file = data / std::string(kLocalDatabaseFileName);
    std::future<LocalDatabaseOutcome> database_opening;
    if (locked_at_once) {
        database_opening = std::async(std::launch::async, [&db, &database_file, &deployment] {
            return open_local_database(db, database_file, deployment);
        });
    }

    int qt_argc = 1;
    char* qt_argv[] = {argv[0], nullptr};
    prepare_web_engine();
    QApplication app(qt_argc, qt_argv);
    QApplication::setQuitOnLastWindowClosed(false);
    prepare_application();
    apply_program_style();
    // An installed program ships its skins in its shared data folder; the build tree's come
    // from the resources.
    const fs::path shipped_skins = shipped_file(program_folder(), "skins");
    install_shipped_skins(skin_folder(data), shipped_skins.empty()
                                                 ? QStringLiteral(":/skins")
                                                 : QString::fromStdString(shipped_skins.string()));

    // 7. One client per user.
    if (!locked_at_once && claim_single_instance(lock, previous, std::chrono::milliseconds(100),
                                                 std::chrono::seconds(5)) != InstanceClaim::Taken) {
        return 0;
    }

    // 8-9. Install folder and desktop launcher; failures do not matter.
    UserRegistry::for_current_user().set_value("Software\\KemoClient", "Path",
                                               with_slash(program_folder()));
    write_desktop_launcher(desktop_folder(), "Tarvo", program_path(), own_settings);

    // 10-11. Own process id for the updater and for a later client.
    // Another user's object under the name is left alone (and reported): this client
    // then runs without publishing its id rather than not at all.
    SharedProcessId shared;
    if (shared.publish(shared_memory_name(), std::uint32_t(::getpid())) ==
        SharedProcessId::Outcome::Failed) {
        prompter().show_message(
            nullptr, kCaption,
            QStringLiteral("软件无法启动，可能您系统中存在与本软件有冲突的程序！"));
        return 1;
    }

    // 12. The update thread; it waits for the login. It reaches the main window only on
    // the event loop's thread.
    // A marker left behind by an update that no longer waits would make a later update
    // restart the client unasked.
    const fs::path updater_file = update_download_target(application_data_folder());
    // (Looking through the running processes costs milliseconds: only with a marker.)
    if (fs::exists(restart_marker_path(data), ignored) && !program_file_running(updater_file))
        remove_restart_marker(data);

    auto update_state = std::make_shared<UpdateState>(own_settings);
    UpdateThreadConfig update_config;
    update_config.key = update_public_key_for(deployment.update_public_key);
    if (!update_config.key) {
        std::fprintf(stderr, "kemo-client: no update key is configured; updates are off\n");
    }
    update_config.launch_arguments = own_settings;
    update_config.web_base = deployment.web_side_base();
    update_config.download_target = updater_file;
    update_config.program = program_path();
    if (package_managed_install()) update_config.packaged = std::make_shared<PackagedUpdate>();
    const std::shared_ptr<PackagedUpdate> packaged_update = update_config.packaged;
    UpdateThreadHooks update_hooks;
    update_hooks.logged_in = [client]() -> std::optional<QueryIdentity> {
        if (!client->is_logged_in()) return std::nullopt;
        std::string city = client->current_city();
        if (city.empty()) city = client->get_default_city();
        // A crash from now on is reported under the account.
        set_crash_user_name(client->get_account());
        return QueryIdentity{client->get_account(), std::move(city)};
    };
    // Reports that could not be sent after an earlier crash go now.
    // Each with the user name of its crash, not of this login.
    update_hooks.after_login = [data, host = deployment.web_host,
                                port = deployment.web_report_port](const QueryIdentity&) {
        send_unsent_reports(data, host, port, kVersionName);
    };
    update_hooks.refresh_ads = [] {
        QMetaObject::invokeMethod(
            qApp,
            [] {
                for_each_main_frame(
                    [](MainFrame& frame) { frame.side_content().refresh_text_ads(); });
            },
            Qt::QueuedConnection);
    };
    update_hooks.launched = [](bool immediate) {
        if (!immediate) return;
        QMetaObject::invokeMethod(
            qApp,
            [] {
                for_each_main_frame(
                    [](MainFrame& frame) { post_app_event(&frame, main_code::kUpdateReady); });
            },
            Qt::QueuedConnection);
    };
    UpdateThread update_thread(std::move(update_config), std::move(update_hooks), *update_state);
    // Each login answer wakes the update thread, which then needs no polling while the
    // login window is open.
    LoginNudge login_nudge(*client, update_thread);

    // The market view's counts, in a file of their own beside the database: every notice
    // the client receives is counted on the dispatch thread and written by the market's
    // own thread. Without that file the client works on, uncounted. No notice comes
    // before the login, so the file (whose key takes a while to derive) is opened once
    // the login window is up.
    std::optional<MarketService> market;
    const auto start_market = [&] {
        if (market) return;
        market.emplace(*client, data / std::string(kLocalDatabaseFileName),
                       deployment.database_passphrase);
    };

    // 16-17.
    client->set_app_name(std::string(kAppName));
    fs::current_path(data, ignored);

    // The web pages' cookies and storage live beside the database (made with the first
    // page); the windows that use it are gone before it.
    WebProfile web_profile(QString::fromStdString((data / "WebEngine").string()));

    // 19-20. The login window, then the event loop while the main window is open. Every
    // window works with the one context: session, database, block list, navigator.
    WindowContext context(*client, db, BlockList::shared(db), deployment, data);
    context.update = update_state;
    context.packaged_update = packaged_update;
    int result = 0;
    {
        std::unique_ptr<LoginDialog> login(context.navigator.make_start_login());
        // 15. The local database. Its key is derived on a thread while the login window
        // above is built (the window reads the database only once it is shown).
        LocalDatabaseOutcome outcome = database_opening.valid()
                                           ? database_opening.get()
                                           : open_local_database(db, database_file, deployment);
        if (!outcome.opened) {
            prompter().show_message(
                nullptr, kCaption,
                QString::fromStdString(outcome.failure_message.empty()
                                           ? std::string(kLocalDatabaseOpenFailed)
                                           : outcome.failure_message));
            return 0;
        }
        if (std::getenv("KEMO_MEASURE_STARTUP") != nullptr) {
            // Start-up measurement (scripts/measure): say when the login window is on
            // screen, then close it.
            QTimer::singleShot(0, login.get(), [&login] {
                std::printf("login window shown\n");
                std::fflush(stdout);
                login->done(0);
            });
        }
        QTimer::singleShot(0, login.get(), [&] {
            if (!login->isVisible()) return;  // closed at once: the program ends
            start_market();
            context.market = &*market;
        });
        result = login->exec();
    }
    if (result == 1) {
        start_market();
        context.market = &*market;
        // The first application opened should not wait for the engine to start.
        const std::size_t applications = stored_applications(db);
        for_each_main_frame(
            [&](MainFrame& frame) { warm_up_web_engine_for(&frame, deployment, applications); });
        QApplication::exec();
    }
    // The last main window ends the loop as it goes; a window with web views that is still
    // open goes now, before the profile.
    close_remaining_web_windows();

    // Shutdown: the session ends before the database it may still be told to use.
    client->stop();
    return 0;
}

}  // namespace kemo
