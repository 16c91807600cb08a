#pragma once
// The text of a crash report about a crashed process (see crash_report.h): the signal, the
// faulting address, the version and each thread's stack as function names. Only the crash
// reporter unwinds, so only it links libdw; the program itself does not.

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace kemo {

struct CrashFacts {
    pid_t pid = 0;
    pid_t tid = 0;  // the crashed thread
    int signal = 0;
    std::uintptr_t address = 0;
    std::string version;
};

// Attaches to the (stopped in its handler) crashed process, unwinds every thread and
// returns the report's text. Without access to the process the report says so and still
// carries the signal, address and version.
std::string describe_crash(const CrashFacts& facts);

}  // namespace kemo
