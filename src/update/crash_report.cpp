/*
 * Keeps crash reports that could not be sent and uploads them later. keep_unsent_report renames
 * the current report to a name carrying the time and prunes old ones; send_unsent_reports goes
 * through what is left, oldest first, and deletes each report once upload_report succeeds. The
 * folder itself is the only record: a report's state is its file name, and its user name lies in a
 * file beside it.
 */
#include "update/crash_report.h"

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

#include "update/http_upload_file_proc.h"
#include "update/update_download.h"

namespace kemo {
namespace {

namespace fs = std::filesystem;

}  // namespace

const char* signal_name(int signal) {
    switch (signal) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGBUS:
            return "SIGBUS";
        case SIGILL:
            return "SIGILL";
        case SIGFPE:
            return "SIGFPE";
        case SIGABRT:
            return "SIGABRT";
        default:
            return "signal";
    }
}

fs::path crash_report_path(const fs::path& data_folder) { return data_folder / "KemoClient.dmp"; }

std::vector<fs::path> unsent_reports(const fs::path& data_folder) {
    std::vector<fs::path> found;
    std::error_code ec;
    // With the error code given, a folder that is missing or unreadable yields an empty list
    // instead of an exception.
    for (const auto& entry : fs::directory_iterator(data_folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("KemoClient.") && name.ends_with(".unsent"))
            found.push_back(entry.path());
    }
    // The names carry the time with fixed width, so they sort by age.
    std::sort(found.begin(), found.end());
    return found;
}

namespace {

fs::path user_file_of(const fs::path& report) {
    fs::path user = report;
    // Only the last extension changes, so "KemoClient.001700000000000.unsent" leads to
    // "KemoClient.001700000000000.user".
    return user.replace_extension(".user");
}

}  // namespace

void keep_unsent_report(const fs::path& data_folder, const std::string& user_name,
                        std::size_t keep) {
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    char name[64];
    // Milliseconds padded to 15 digits: 1700000000000 becomes 001700000000000. Without the
    // padding, sorting by name would not be sorting by age.
    std::snprintf(name, sizeof name, "KemoClient.%015lld.unsent", static_cast<long long>(now));
    const fs::path kept_report = data_folder / name;
    std::error_code ec;
    // If the rename fails, no user file is written, but the pruning below still runs.
    fs::rename(crash_report_path(data_folder), kept_report, ec);
    if (!ec && !user_name.empty()) {
        // Beside the report, readable by the user only like the data folder.
        replace_file_atomically(user_file_of(kept_report), user_name, 0600);
    }
    std::vector<fs::path> kept = unsent_reports(data_folder);
    // Five reports with keep 3 lose the entries 0 and 1, the oldest. The sum avoids the unsigned
    // wrap that kept.size() - keep would have with fewer reports than keep.
    for (std::size_t i = 0; i + keep < kept.size(); ++i) {
        fs::remove(kept[i], ec);
        fs::remove(user_file_of(kept[i]), ec);
    }
}

std::string unsent_report_user(const fs::path& report) {
    std::ifstream in(user_file_of(report), std::ios::binary);
    // A missing file reads as empty, which matches a report kept without a user name.
    std::string name((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (name.size() > 259) name.resize(259);
    return name;
}

bool upload_report(const fs::path& report, const std::string& host, std::uint16_t port,
                   const std::string& user_name, const std::string& version) {
    CHttpUploadFileProc upload(report.string(), host, port, user_name, version);
    // A kept report goes as the crash would have sent it.
    upload.send_as(crash_report_path({}).filename().string());
    // The name must be set before this, since the upload thread reads it without a lock.
    upload.start();
    while (!upload.finished()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return upload.succeeded();
}

void send_unsent_reports(const fs::path& data_folder, const std::string& host, std::uint16_t port,
                         const std::string& version) {
    for (const fs::path& report : unsent_reports(data_folder)) {
        // The first failure ends the round, so an unreachable host costs one attempt, not one per
        // report.
        if (!upload_report(report, host, port, unsent_report_user(report), version)) return;
        std::error_code ec;
        fs::remove(report, ec);
        fs::remove(user_file_of(report), ec);
    }
}

}  // namespace kemo
