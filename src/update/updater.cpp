#include "update/updater.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/launch_options.h"
#include "platform/process_control.h"
#include "platform/restart_marker.h"
#include "update/program_launch.h"
#include "update/update_download.h"

namespace kemo {
namespace {

namespace fs = std::filesystem;

bool same_file(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

// Whether `pid` still runs the program named `name` (a stale id may belong to another
// program by now, which is not waited for).
bool client_running(std::uint32_t pid, const std::string& name) {
    return pid != 0 && ::kill(pid_t(pid), 0) == 0 && is_own_program(pid, name);
}

// Sleeps until the client has ended, without a time limit: an update that is not
// immediate is installed when the user closes the client, which may be days later.
bool wait_for_client(const UpdaterJob& job) {
    const std::string name = job.target.filename().string();
    if (!client_running(job.client_pid, name)) return true;
    const pid_t pid = pid_t(job.client_pid);
    const int handle = open_process_handle(pid);
    if (handle < 0) return errno == ESRCH;  // gone already
    bool ended = true;
    // The id may have ended (and been reused) between the look and the handle.
    if (is_own_program(job.client_pid, name)) {
        ended = wait_for_process_end(handle, pid);
        if (ended) std::this_thread::sleep_for(job.settle);
    } else {
        process_ended(handle, pid);  // reaps a child that has just ended
    }
    ::close(handle);
    return ended;
}

// The restart's arguments: the settings the marker records (only those), else the
// updater's own.
std::vector<std::string> restart_arguments(const UpdaterJob& job,
                                           const std::vector<std::string>& recorded) {
    const LaunchOptions options = parse_launch_options(recorded);
    if (options.config) return settings_arguments(options.config);
    return job.restart_arguments;
}

bool replace_target(const UpdaterJob& job) {
    std::ifstream in(job.self, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.good() && !in.eof()) return false;
    if (bytes.empty()) return false;
    struct stat st {};
    if (::stat(job.target.c_str(), &st) != 0) return false;

    const fs::path previous = previous_program_path(job.target);
    std::error_code ec;
    fs::remove(previous, ec);
    // A second name for the old program: it survives the rename below.
    if (::link(job.target.c_str(), previous.c_str()) != 0) {
        fs::copy_file(job.target, previous, fs::copy_options::overwrite_existing, ec);
        if (ec) return false;
    }
    const unsigned mode = (st.st_mode & 07777) | 0700;
    if (!replace_file_atomically(job.target, bytes, mode)) {
        fs::remove(previous, ec);
        return false;
    }
    return true;
}

}  // namespace

fs::path previous_program_path(const fs::path& target) { return target.string() + ".previous"; }

UpdaterResult run_updater(const UpdaterJob& job) {
    UpdaterResult result;
    std::error_code ec;
    const bool own_download = same_file(job.self, job.download_target);
    const bool target_ok = !job.target.empty() && fs::is_regular_file(job.target, ec) &&
                           !same_file(job.self, job.target);
    if (!target_ok) {
        result.outcome = UpdaterOutcome::kNoTarget;
    } else if (!job.client_version_code || job.own_version_code <= *job.client_version_code) {
        // Never back to an older build, nor the same one again.
        result.outcome = UpdaterOutcome::kNotNewer;
    } else if (!wait_for_client(job)) {
        result.outcome = UpdaterOutcome::kCannotWait;
    } else {
        result.outcome = replace_target(job) ? UpdaterOutcome::kReplaced : UpdaterOutcome::kKeptOld;
        // The client asked to come back: with the new program, or with the old one when
        // the replacement failed.
        if (const auto recorded = take_restart_marker(job.data_folder, true)) {
            result.restarted = launch_program(job.target, restart_arguments(job, *recorded));
        }
    }
    // A running program's file can be removed at once; only the downloaded copy is.
    if (own_download) fs::remove(job.self, ec);
    return result;
}

}  // namespace kemo
