/*
 * Remembers the started updater by process id and handle, and starts it again if it ends early.
 * The mutex guards that record, while the flags are atomics that can be read without it.
 */
#include "update/update_state.h"

#include <unistd.h>

#include "platform/process_control.h"
#include "update/program_launch.h"

namespace kemo {

UpdateState::UpdateState(std::vector<std::string> restart_arguments)
    : restart_arguments_(std::move(restart_arguments)) {}

UpdateState::~UpdateState() {
    std::lock_guard lock(mutex_);
    forget_updater();
}

void UpdateState::forget_updater() {
    if (updater_handle_ >= 0) ::close(updater_handle_);
    updater_handle_ = -1;
    updater_pid_ = -1;
}

void UpdateState::set_updater(pid_t pid, std::filesystem::path program,
                              std::vector<std::string> arguments) {
    std::lock_guard lock(mutex_);
    // Closes the handle of an earlier updater before its number is overwritten.
    forget_updater();
    updater_pid_ = pid;
    // A child that is not reaped keeps its id, so the handle is the updater's.
    updater_handle_ = open_process_handle(pid);
    updater_program_ = std::move(program);
    updater_arguments_ = std::move(arguments);
    launched_.store(true);
}

bool UpdateState::keep_updater_waiting() {
    std::lock_guard lock(mutex_);
    // With no process on record, after set_launched alone or a failed restart, the flag is the
    // answer.
    if (updater_pid_ <= 0) return launched_.load();
    // Without a handle (a system without them) nothing tells that it ended.
    if (updater_handle_ < 0 || !process_ended(updater_handle_, updater_pid_)) return true;
    // Clears only the id and handle; the program and arguments stay for the restart below.
    forget_updater();
    std::error_code ignored;
    const pid_t pid = std::filesystem::exists(updater_program_, ignored)
                          ? launch_program(updater_program_, updater_arguments_)
                          : -1;
    if (pid < 0) {
        // try_update skips its work while this flag is set, so clearing it lets the next round
        // download anew.
        launched_.store(false);
        return false;
    }
    updater_pid_ = pid;
    updater_handle_ = open_process_handle(pid);
    return true;
}

}  // namespace kemo
