#pragma once
// What the program knows about its self-update, shared by the update thread and the
// main window: whether a verified new build has been handed to the updater (after that,
// no more checks are made in this run) and which process waits for this client to end,
// whether an update thread runs, which then also refreshes the text advertisements every
// 30 minutes, and the arguments a restart after the update starts the client with.

#include <sys/types.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace kemo {

class UpdateState {
  public:
    explicit UpdateState(std::vector<std::string> restart_arguments = {});
    ~UpdateState();
    UpdateState(const UpdateState&) = delete;
    UpdateState& operator=(const UpdateState&) = delete;

    bool launched() const { return launched_.load(); }
    void set_launched() { launched_.store(true); }

    // The updater has been started as `program` `arguments`, process `pid` (a child of
    // this process); sets launched().
    void set_updater(pid_t pid, std::filesystem::path program, std::vector<std::string> arguments);
    // Whether an updater still waits for this client: when the one started has ended,
    // it is started again. When that is not possible, launched() is cleared, so the
    // update thread checks again.
    bool keep_updater_waiting();

    bool thread_running() const { return thread_running_.load(); }
    void set_thread_running(bool running) { thread_running_.store(running); }

    // The options the user started the client with ("--config FILE"), for the restart.
    const std::vector<std::string>& restart_arguments() const { return restart_arguments_; }

  private:
    void forget_updater();  // under mutex_

    const std::vector<std::string> restart_arguments_;
    std::atomic<bool> launched_{false};
    std::atomic<bool> thread_running_{false};
    std::mutex mutex_;
    pid_t updater_pid_ = -1;   // under mutex_
    int updater_handle_ = -1;  // under mutex_
    std::filesystem::path updater_program_;
    std::vector<std::string> updater_arguments_;
};

}  // namespace kemo
