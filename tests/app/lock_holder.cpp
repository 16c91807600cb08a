// A stand-in for a running client in the single-instance tests. It is built under the
// client's program name, so a second client may end it, holds the client's lock, says
// "locked" on standard output, and on SIGTERM ends after a delay, or never.
//
// usage: kemo-client FOLDER NAME DELAY_MS   (a negative DELAY_MS ignores SIGTERM)

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/single_instance.h"

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test that started it
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    ::sigprocmask(SIG_BLOCK, &term, nullptr);

    kemo::SingleInstanceLock lock(argv[1], argv[2]);
    if (!lock.try_lock()) return 3;
    constexpr char kLocked[] = "locked\n";
    if (::write(STDOUT_FILENO, kLocked, sizeof kLocked - 1) < 0) return 4;

    const int delay_ms = std::atoi(argv[3]);
    int received = 0;
    do {
        ::sigwait(&term, &received);
    } while (delay_ms < 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    return 0;
}
