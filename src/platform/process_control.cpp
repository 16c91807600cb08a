#include "platform/process_control.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace kemo {

bool is_own_program(std::uint32_t pid, const std::string& program_name) {
    if (pid == 0 || pid == static_cast<std::uint32_t>(::getpid())) return false;
    const std::string proc = "/proc/" + std::to_string(pid);
    struct stat st {};
    if (::stat(proc.c_str(), &st) != 0 || st.st_uid != ::getuid()) return false;
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink(proc + "/exe", error);
    if (error) return false;
    // A replaced binary reads "<path> (deleted)"; it is still the same program.
    std::string name = exe.filename().string();
    const std::string deleted = " (deleted)";
    if (name.ends_with(deleted)) name.resize(name.size() - deleted.size());
    return name == program_name;
}

bool end_process(std::uint32_t pid) {
    return pid != 0 && ::kill(static_cast<pid_t>(pid), SIGTERM) == 0;
}

}  // namespace kemo
