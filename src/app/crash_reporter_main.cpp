// kemo-crash-reporter: started by the crash handler of a crashed kemo-client (which waits
// for it), with the crashed process's id, thread, signal and faulting address, the data
// folder, the web back end's host and report port, the caption, the user name and the
// version. Writes "KemoClient.dmp", uploads it, tells the user, waits for the upload and
// removes the report, or keeps it to be sent after the next login.
#include <QApplication>
#include <QMessageBox>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 11) {
        std::fprintf(stderr,
                     "usage: kemo-crash-reporter PID TID SIGNAL ADDRESS DATA_FOLDER HOST PORT "
                     "CAPTION USER VERSION\n");
        return 2;
    }
    kemo::CrashFacts facts;
    facts.pid = pid_t(std::atoi(argv[1]));
    facts.tid = pid_t(std::atoi(argv[2]));
    facts.signal = std::atoi(argv[3]);
    facts.address = std::uintptr_t(std::strtoull(argv[4], nullptr, 16));
    facts.version = argv[10];
    const std::filesystem::path data = argv[5];
    const std::string host = argv[6];
    const auto port = static_cast<std::uint16_t>(std::atoi(argv[7]));

    const std::filesystem::path report = kemo::crash_report_path(data);
    std::error_code ignored;
    std::filesystem::create_directories(data, ignored);
    if (!kemo::replace_file_atomically(report, kemo::describe_crash(facts), 0600)) return 1;

    kemo::CHttpUploadFileProc upload(report.string(), host, port, argv[9], facts.version);
    upload.start();
    if (can_show_message()) {
        int qt_argc = 1;
        QApplication app(qt_argc, argv);
        QMessageBox::critical(
            nullptr, QString::fromUtf8(argv[8]),
            QStringLiteral(
                "Tarvo运行过程中出现未知错误，请尝试重新启动软件以解决此问题。\r\n\r\n"));
    }
    while (!upload.finished()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (upload.succeeded()) {
        std::filesystem::remove(report, ignored);
    } else {
        kemo::keep_unsent_report(data);
    }
    return 0;
}
