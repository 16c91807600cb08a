#pragma once
// Ending another client: only a process that still runs our program for this user.

#include <cstdint>
#include <string>

namespace kemo {

// True when `pid` is a running process of the current user whose executable's file
// name is `program_name`. A stale id that now belongs to another program is not.
bool is_own_program(std::uint32_t pid, const std::string& program_name);

// Asks the process to end (SIGTERM); false when it cannot be signalled.
bool end_process(std::uint32_t pid);

}  // namespace kemo
