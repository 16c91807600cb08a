#pragma once
// What the program knows about its self-update, shared by the update thread and the
// main window: whether a verified new build has been handed to the updater (after that,
// no more checks are made in this run), and whether an update thread runs, which then
// also refreshes the text advertisements every 30 minutes.

#include <atomic>

namespace kemo {

class UpdateState {
  public:
    bool launched() const { return launched_.load(); }
    void set_launched() { launched_.store(true); }

    bool thread_running() const { return thread_running_.load(); }
    void set_thread_running(bool running) { thread_running_.store(running); }

  private:
    std::atomic<bool> launched_{false};
    std::atomic<bool> thread_running_{false};
};

}  // namespace kemo
