#pragma once
// Destroys the rows a list discards, on a thread of its own, so that clearing a long list
// never stalls the window. Each discarded array is taken off the queue in turn and its rows
// released one after another with a short pause between rows, keeping the work from
// competing with painting.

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

    explicit RowReclaimer(std::chrono::milliseconds poll = std::chrono::milliseconds(20),
                          std::chrono::milliseconds pause = std::chrono::milliseconds(10));
    // Stops and joins the thread, then releases whatever is still queued.
    ~RowReclaimer();
    RowReclaimer(const RowReclaimer&) = delete;
    RowReclaimer& operator=(const RowReclaimer&) = delete;

    // Queues an array of rows (empty slots allowed); takes the arrays' references.
    void discard(std::vector<CMessageElementUI*> rows);

    // Arrays queued or being worked on.
    std::size_t pending() const;
    State state() const;

  private:
    void run();

    const std::chrono::milliseconds poll_, pause_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::vector<CMessageElementUI*>> queue_;
    std::size_t working_ = 0;
    State state_ = kStopped;
    std::thread thread_;
};

}  // namespace kemo
