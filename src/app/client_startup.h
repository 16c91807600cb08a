#pragma once
// The client's start-up and shutdown around the login window and the event loop.
#include <string>

namespace kemo {

// Names of the single-instance objects. The shared memory carries the user id: POSIX
// shared memory is one namespace for the whole machine, the client is one per user.
std::string instance_lock_name();
std::string shared_memory_name();

// Runs the client; returns the process's exit code.
int run_client(int argc, char** argv);

}  // namespace kemo
