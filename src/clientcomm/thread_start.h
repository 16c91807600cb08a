#pragma once
// Starts the client's threads under names that show in ps, top and debuggers
// (at most 15 characters), and lets tests make a start fail as the system would when
// it runs out of threads.

#include <stop_token>
#include <thread>
#include <utility>

namespace kemo {

// Names the calling thread.
void name_this_thread(const char* name);

// From now on the `count`-th thread start (counting from 1) fails with std::system_error;
// 0 lets every start succeed. For tests of the clean-up after a failed start.
void fail_thread_start_for_testing(int count);
// Throws std::system_error when a test asked for this start to fail.
void check_thread_start();

template <typename Function>
std::jthread start_thread(const char* name, Function&& function) {
    check_thread_start();
    return std::jthread(
        [name, function = std::forward<Function>(function)](std::stop_token stop) mutable {
            name_this_thread(name);
            function(stop);
        });
}

}  // namespace kemo
