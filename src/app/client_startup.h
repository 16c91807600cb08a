#pragma once
// The client's start-up and shutdown around the login window and the event loop.
#include <chrono>
#include <cstdint>
#include <string>

namespace kemo {

class SingleInstanceLock;

// Names of the single-instance objects. The shared memory carries the user id and the
// runtime folder (client_shared_memory_name): POSIX shared memory is one namespace for
// the whole machine, the client is one per user.
std::string instance_lock_name();
std::string shared_memory_name();

// The single-instance step: takes `lock`, or, when another client holds it, asks whether
// to end that one. No: Declined. Yes: ends the process `previous` when it is still a
// client of this user (a stale id may belong to another program by now), then tries the
// lock every `retry_every` until the other client has ended: Taken; when it still holds
// the lock after `give_up_after`, tells the user so: StillRunning. Two clients never run
// side by side.
enum class InstanceClaim { Taken, Declined, StillRunning };
InstanceClaim claim_single_instance(SingleInstanceLock& lock, std::uint32_t previous,
                                    std::chrono::milliseconds retry_every,
                                    std::chrono::milliseconds give_up_after);

// What the user reads when the other client did not end in time.
extern const char* const kPreviousClientStillRunning;

// What every window of the program takes from the application, once a QApplication
// exists: the program icon and the accessible interfaces of our own controls.
void prepare_application();

// Runs the client; returns the process's exit code.
int run_client(int argc, char** argv);

}  // namespace kemo
