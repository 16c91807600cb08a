#pragma once
// Destroys the rows a list discards, on a thread of its own, so that clearing a long list
// never stalls the window. Each discarded array is taken off the queue in turn and its rows
// released one after another with a short pause between rows, keeping the work from
// competing with painting. With nothing queued the thread sleeps until `discard` or the
// destructor wakes it, so an idle list costs no wake-ups at all.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace kemo {

class CMessageElementUI;

class RowReclaimer {
  public:
    enum State { kStopped = 0, kStopping = 1, kRunning = 2 };

    // The thread's name, as ps, top and debuggers show it.
    static constexpr const char* kThreadName = "kemo-reclaim";

    explicit RowReclaimer(std::chrono::milliseconds pause = std::chrono::milliseconds(10));
    // Stops and joins the thread (a pause between rows ends at once), then releases
    // whatever is still queued.
    ~RowReclaimer();
    RowReclaimer(const RowReclaimer&) = delete;
    RowReclaimer& operator=(const RowReclaimer&) = delete;

    // Queues an array of rows (empty slots allowed) and wakes the thread; takes the
    // arrays' references.
    void discard(std::vector<CMessageElementUI*> rows);

    // Arrays queued or being worked on.
    std::size_t pending() const;
    State state() const;

  private:
    void run();

    const std::chrono::milliseconds pause_;
    mutable std::mutex mutex_;
    // Signalled when an array is queued and when the thread is asked to stop.
    std::condition_variable wake_;
    std::deque<std::vector<CMessageElementUI*>> queue_;
    std::size_t working_ = 0;
    State state_ = kStopped;
    std::thread thread_;
};

}  // namespace kemo
