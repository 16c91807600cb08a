#pragma once
// The crash handler: a fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) is caught on
// an alternate stack and the crashed process is handed to the crash reporter, a program
// of its own started with fork and exec; that process alone is allowed to trace this
// one, and it reads the account name from its standard input (a pipe). The reporter
// writes the report, uploads it and tells the user; meanwhile the crashed thread waits
// for it. Then the signal takes its default course, so the process ends by it.
//
// The handler does only async-signal-safe work: everything it needs (the reporter's
// path and fixed arguments) is prepared at installation, and the user name is swapped
// in whole by set_crash_user_name.

#include <cstdint>
#include <string>

namespace kemo {

struct CrashHandlerSettings {
    std::string reporter;     // the reporter program's path
    std::string caption;      // of the reporter's message ("Tarvo2016")
    std::string data_folder;  // where "KemoClient.dmp" is written
    std::string host;         // the web back end
    std::uint16_t port = 80;  // its report port
    std::string version;      // sent as "Serial"
};

// Installs the handler for the calling process (the alternate stack for the calling
// thread). False when the settings do not fit the handler's fixed buffers.
bool install_crash_handler(const CrashHandlerSettings& settings);

// The account name a report carries from now on ("" before login).
void set_crash_user_name(const std::string& name);

// Gives the calling thread an alternate signal stack (threads the program starts later
// may call it; without one a thread's crash is handled on its own stack).
void prepare_crash_stack();

}  // namespace kemo
