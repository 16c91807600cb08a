#include "update/crash_handler.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>

extern char** environ;

namespace kemo {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr std::size_t kText = 1024;
constexpr std::size_t kName = 260;

// Fixed at installation.
char g_reporter[kText];
char g_caption[kText];
char g_data_folder[kText];
char g_host[kText];
char g_port[16];
char g_version[kName];
// Two buffers for the user name: the handler reads the one `g_user` points at.
char g_users[2][kName];
std::atomic<char*> g_user{g_users[0]};
std::atomic<bool> g_crashing{false};

bool copy_text(char* to, std::size_t size, const std::string& from) {
    if (from.size() >= size) return false;
    std::memcpy(to, from.c_str(), from.size() + 1);
    return true;
}

// Decimal or hexadecimal digits of `value` into `out` (async-signal-safe).
void format_number(char* out, std::uint64_t value, unsigned base) {
    char digits[24];
    int n = 0;
    do {
        const unsigned d = unsigned(value % base);
        digits[n++] = char(d < 10 ? '0' + d : 'a' + d - 10);
        value /= base;
    } while (value != 0);
    int i = 0;
    while (n > 0) out[i++] = digits[--n];
    out[i] = '\0';
}

void on_fatal_signal(int signal_number, siginfo_t* info, void*) {
    // A second crash while reporting (in another thread, or in here) just ends the process.
    if (!g_crashing.exchange(true)) {
        const pid_t pid = ::getpid();
        const pid_t tid = pid_t(::syscall(SYS_gettid));
        char pid_text[24], tid_text[24], signal_text[24], address_text[24];
        format_number(pid_text, std::uint64_t(pid), 10);
        format_number(tid_text, std::uint64_t(tid), 10);
        format_number(signal_text, std::uint64_t(signal_number), 10);
        format_number(address_text, std::uint64_t(reinterpret_cast<std::uintptr_t>(info->si_addr)),
                      16);
        // The account name goes through a pipe on the reporter's standard input, not on
        // its command line, which every user of the machine can read. It fits the pipe's
        // buffer, so it is written before the reporter exists (no broken pipe if the
        // reporter fails to start).
        int pipe_ends[2] = {-1, -1};
        const bool piped = ::pipe2(pipe_ends, O_CLOEXEC) == 0;
        if (piped) {
            const char* user = g_user.load();
            std::size_t left = std::strlen(user);
            while (left > 0) {
                const ssize_t n = ::write(pipe_ends[1], user, left);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                user += n;
                left -= std::size_t(n);
            }
        }
        char* argv[] = {g_reporter, pid_text, tid_text,  signal_text, address_text, g_data_folder,
                        g_host,     g_port,   g_caption, g_version,   nullptr};
        // A bare clone rather than fork(): fork runs the process's fork handlers, which take
        // locks (malloc's among them) that the crashed thread may hold.
        const pid_t child = pid_t(::syscall(SYS_clone, SIGCHLD, nullptr, nullptr, nullptr, 0));
        if (child == 0) {
            // The read end without close-on-exec as standard input; the write end closes.
            const int input = piped ? pipe_ends[0] : ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (input >= 0) ::dup2(input, STDIN_FILENO);
            ::execve(g_reporter, argv, environ);
            ::_exit(127);
        }
        // Only the reporter may trace this process (where tracing is limited to
        // ancestors). It reads its input to the end before it attaches, and the end comes
        // only when the write end closes, after this.
        if (child > 0) ::prctl(PR_SET_PTRACER, unsigned(child), 0, 0, 0);
        if (piped) {
            ::close(pipe_ends[0]);
            ::close(pipe_ends[1]);
        }
        if (child > 0) {
            int status = 0;
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            ::prctl(PR_SET_PTRACER, 0, 0, 0, 0);
        }
    }
    // The default course: the process ends by this very signal, also for a signal that
    // was sent rather than raised by a fault.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal_number, &fallback, nullptr);
    ::syscall(SYS_tgkill, ::getpid(), ::syscall(SYS_gettid), signal_number);
}

}  // namespace

void prepare_crash_stack() {
    // Enough for the handler and the fork; a stack overflow leaves no room on its own.
    static thread_local std::unique_ptr<char[]> stack;
    if (stack) return;
    const std::size_t size = 64 * 1024;
    stack.reset(new char[size]);
    stack_t alternate{};
    alternate.ss_sp = stack.get();
    alternate.ss_size = size;
    ::sigaltstack(&alternate, nullptr);
}

bool install_crash_handler(const CrashHandlerSettings& s) {
    if (!copy_text(g_reporter, sizeof g_reporter, s.reporter) ||
        !copy_text(g_caption, sizeof g_caption, s.caption) ||
        !copy_text(g_data_folder, sizeof g_data_folder, s.data_folder) ||
        !copy_text(g_host, sizeof g_host, s.host) ||
        !copy_text(g_version, sizeof g_version, s.version)) {
        return false;
    }
    format_number(g_port, s.port, 10);
    prepare_crash_stack();
    struct sigaction action {};
    action.sa_sigaction = on_fatal_signal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal_number : kSignals) ::sigaction(signal_number, &action, nullptr);
    return true;
}

void set_crash_user_name(const std::string& name) {
    char* next = g_user.load() == g_users[0] ? g_users[1] : g_users[0];
    const std::size_t n = std::min(name.size(), kName - 1);
    std::memcpy(next, name.data(), n);
    next[n] = '\0';
    g_user.store(next);
}

}  // namespace kemo
