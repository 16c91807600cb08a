/*
 * Names threads and makes a chosen thread start fail, by counting down one atomic shared by all
 * starting threads.
 */
#include "thread_start.h"

#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <system_error>

namespace kemo {
namespace {
std::atomic<int> g_failing_start{0};
}  // namespace

void name_this_thread(const char* name) { pthread_setname_np(pthread_self(), name); }

void fail_thread_start_for_testing(int count) { g_failing_start = count; }

void check_thread_start() {
    int remaining = g_failing_start.load();
    while (remaining > 0 && !g_failing_start.compare_exchange_weak(remaining, remaining - 1)) {
    }
    // A successful exchange leaves the old value in `remaining`: with a count of 3, the calls see
    // 3, 2 and 1, and the third throws.
    if (remaining == 1) throw std::system_error(EAGAIN, std::generic_category(), "thread start");
}

}  // namespace kemo
