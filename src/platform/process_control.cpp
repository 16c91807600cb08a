/*
 * Finds, signals and waits for processes through /proc, kill and pidfds. The two lookups check the
 * owner of /proc/<pid> before they compare its executable. Waiting starts with
 * open_process_handle; its descriptor goes to wait_for_process_end, which blocks, or to
 * process_ended, which only looks. Both reap a child but leave the handle open, so closing it is
 * up to the caller.
 */
#include "platform/process_control.h"

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace kemo {
namespace {

// The executable of /proc/<pid>, without the mark of a replaced file.
std::filesystem::path process_program(const std::string& proc) {
    std::error_code error;
    std::string exe = std::filesystem::read_symlink(proc + "/exe", error).string();
    if (error) return {};
    // A replaced binary reads "<path> (deleted)"; it is still the same program.
    const std::string deleted = " (deleted)";
    if (exe.ends_with(deleted)) exe.resize(exe.size() - deleted.size());
    return exe;
}

// A process that has ended makes stat fail and so counts as not owned.
bool owned_by_user(const std::string& proc) {
    struct stat st {};
    return ::stat(proc.c_str(), &st) == 0 && st.st_uid == ::getuid();
}

void reap_if_child(pid_t pid) {
    // Not a child: ECHILD, nothing to do.
    while (::waitpid(pid, nullptr, WNOHANG) < 0 && errno == EINTR) {
    }
}

}  // namespace

bool is_own_program(std::uint32_t pid, const std::string& program_name) {
    // This process never matches, so a caller looking for another client cannot pick itself.
    if (pid == 0 || pid == static_cast<std::uint32_t>(::getpid())) return false;
    const std::string proc = "/proc/" + std::to_string(pid);
    if (!owned_by_user(proc)) return false;
    const std::filesystem::path exe = process_program(proc);
    return !exe.empty() && exe.filename() == program_name;
}

bool end_process(std::uint32_t pid) {
    // kill with 0 would signal the caller's whole process group. Success means only that the
    // signal was sent, not that the process has ended.
    return pid != 0 && ::kill(static_cast<pid_t>(pid), SIGTERM) == 0;
}

int open_process_handle(pid_t pid) {
    if (pid <= 0) return -1;
    return int(::syscall(SYS_pidfd_open, pid, 0));
}

bool wait_for_process_end(int handle, pid_t pid) {
    if (handle < 0) return false;
    pollfd watched{handle, POLLIN, 0};
    // Readable once the process has ended.
    while (::poll(&watched, 1, -1) < 0) {
        if (errno != EINTR) return false;
    }
    reap_if_child(pid);
    return true;
}

bool process_ended(int handle, pid_t pid) {
    // Without a handle the process counts as ended, whereas wait_for_process_end returns false.
    if (handle < 0) return true;
    pollfd watched{handle, POLLIN, 0};
    int ready = 0;
    while ((ready = ::poll(&watched, 1, 0)) < 0 && errno == EINTR) {
    }
    if (ready == 0) return false;
    reap_if_child(pid);
    return true;
}

bool program_file_running(const std::filesystem::path& program) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        // Only all-digit names are processes; entries such as "self" or "meminfo" are skipped.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string proc = entry.path().string();
        if (!owned_by_user(proc)) continue;
        const std::filesystem::path exe = process_program(proc);
        if (!exe.empty() && std::filesystem::equivalent(exe, program, error)) return true;
        // equivalent compares the files themselves and fails when the path no longer exists;
        // comparing the paths still finds a process whose program file was deleted.
        if (!exe.empty() && exe == program) return true;
    }
    return false;
}

}  // namespace kemo
