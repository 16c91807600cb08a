// A program that crashes on purpose, for the crash test only (it is not installed and not
// part of kemo-client): it installs the client's crash handler as kemo-client does, starts
// a second thread, and then writes through a null pointer in crash_on_purpose().
//   kemo_crash_target REPORTER DATA_FOLDER HOST PORT [USER [abort]]
// ("abort": it calls abort() instead, which ends by SIGABRT).
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "update/build_info.h"
#include "update/crash_handler.h"

namespace {

std::atomic<bool> g_waiting{false};
// Read at run time, so the compiler cannot see the null pointer coming.
int* volatile g_nowhere = nullptr;

__attribute__((noinline)) void crash_on_purpose(volatile int* where) { *where = 66; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) return 2;
    if (!kemo::install_crash_handler({argv[1], "Tarvo2016", argv[2], argv[3],
                                      static_cast<std::uint16_t>(std::atoi(argv[4])),
                                      kemo::kVersionName})) {
        return 3;
    }
    if (argc > 5) kemo::set_crash_user_name(argv[5]);
    const bool abort_instead = argc > 6 && std::string(argv[6]) == "abort";
    std::thread other([] {
        g_waiting = true;
        std::this_thread::sleep_for(std::chrono::minutes(10));
    });
    other.detach();
    while (!g_waiting) std::this_thread::yield();
    if (abort_instead) std::abort();
    crash_on_purpose(g_nowhere);
    return 0;
}
