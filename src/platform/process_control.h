#pragma once
// Other processes of the program: ending another client, waiting for one to end.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace kemo {

// True when `pid` is a running process of the current user whose executable's file
// name is `program_name`. A stale id that now belongs to another program is not.
bool is_own_program(std::uint32_t pid, const std::string& program_name);

// Asks the process to end (SIGTERM); false when it cannot be signalled.
bool end_process(std::uint32_t pid);

// A handle on a process (a pidfd): it cannot come to mean another process when the id
// is reused. -1 when the process is gone or the system has none.
int open_process_handle(pid_t pid);

// Sleeps until the process of `handle` ends (no time limit, no polling) and reaps it when
// it is a child of this process. False when the handle cannot be waited on.
bool wait_for_process_end(int handle, pid_t pid);

// Whether the process of `handle` has ended (without waiting); reaps it when it is a
// child of this process.
bool process_ended(int handle, pid_t pid);

// Whether a process of the current user runs the program file `program`.
bool program_file_running(const std::filesystem::path& program);

}  // namespace kemo
