// kemo-crash-reporter: started by the crash handler of a crashed kemo-client (which waits
// for it), with the crashed process's id, thread, signal and faulting address, the data
// folder, the web back end's host and report port, the caption and the version; the user
// name comes on standard input. Writes "KemoClient.dmp", uploads it, tells the user, waits
// for the upload and removes the report, or keeps it (with the user name) to be sent
// after the next login.
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "update/crash_description.h"
#include "update/crash_report.h"
#include "update/http_upload_file_proc.h"
#include "update/update_download.h"

namespace {

// A message needs somebody to read it: not on the offscreen platform, not without a
// display.
bool can_show_message() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform != nullptr &&
        (std::strcmp(platform, "offscreen") == 0 || std::strcmp(platform, "minimal") == 0)) {
        return false;
    }
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

// The user name from standard input, read to its end: the crashed process closes it
// only once this process may trace it. Longer names are cut like the handler's.
std::string read_user_name() {
    std::string name;
    char buffer[256];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        name.append(buffer, std::size_t(n));
        if (name.size() > 4096) break;
    }
    if (name.size() > 259) name.resize(259);
    return name;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 10) {
        std::fprintf(stderr,
                     "usage: kemo-crash-reporter PID TID SIGNAL ADDRESS DATA_FOLDER HOST PORT "
                     "CAPTION VERSION < USER\n");
        return 2;
    }
    const std::string user = read_user_name();
    kemo::CrashFacts facts;
    facts.pid = pid_t(std::atoi(argv[1]));
    facts.tid = pid_t(std::atoi(argv[2]));
    facts.signal = std::atoi(argv[3]);
    facts.address = std::uintptr_t(std::strtoull(argv[4], nullptr, 16));
    facts.version = argv[9];
    const std::filesystem::path data = argv[5];
    const std::string host = argv[6];
    const auto port = static_cast<std::uint16_t>(std::atoi(argv[7]));

    const std::filesystem::path report = kemo::crash_report_path(data);
    std::error_code ignored;
    std::filesystem::create_directories(data, ignored);
    if (!kemo::replace_file_atomically(report, kemo::describe_crash(facts), 0600)) return 1;

    kemo::CHttpUploadFileProc upload(report.string(), host, port, user, facts.version);
    upload.start();
    if (can_show_message()) {
        int qt_argc = 1;
        QApplication app(qt_argc, argv);
        // Like every message box of the program: Chinese button texts.
        QMessageBox box(
            QMessageBox::Critical, QString::fromUtf8(argv[8]),
            QStringLiteral("Tarvo运行过程中出现未知错误，请尝试重新启动软件以解决此问题。\r\n\r\n"),
            QMessageBox::Ok);
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
        box.exec();
    }
    while (!upload.finished()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (upload.succeeded()) {
        std::filesystem::remove(report, ignored);
    } else {
        kemo::keep_unsent_report(data, user);
    }
    return 0;
}
