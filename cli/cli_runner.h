#pragma once
// Runs one kemo-cli command against the client object: connect, log in, send the
// command's call and print the answers as they arrive.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>

#include "cli_options.h"
#include "clientcomm/cgc_client_handler.h"
#include "clientcomm/cpp_sotp2.h"
#include "clientcomm/i_client.h"

namespace kemo::cli {

struct PublishRefusal;

enum ExitCode {
    kOk = 0,
    kFailed = 1,  // the command's answer says it failed, it did not come in time, or
                  // the client refused to send the call
    kUsageError = 2,
    kLoginFailed = 3,
    kUnreachable = 4,
};

class CliRunner final : public CgcClientHandler {
  public:
    CliRunner(Options options, IClient& client, std::ostream& out, std::ostream& err);

    // Connects, logs in with `password` and runs the command; returns the exit status.
    int run(const std::string& password);
    // Ends a running command (Ctrl-C): run() returns as soon as it notices.
    void interrupt();

    void on_message(const IResponse& message) override;

  private:
    using Message = std::shared_ptr<const CPPSotp2>;
    using Clock = std::chrono::steady_clock;
    // The next message; nothing when interrupted or once `deadline` has passed (none:
    // wait on).
    std::optional<Message> next(std::optional<Clock::time_point> deadline);
    // The next message with that Sign (others are dropped); nothing after --timeout.
    std::optional<Message> next_with_sign(std::int32_t sign);
    bool interrupted();
    Clock::time_point timeout_from_now() const { return Clock::now() + options_.timeout; }
    int log_in(const std::string& password);
    int follow();
    int list_notices(int count_sign);
    int search();
    int mine();
    int market();
    int publish();
    int report_refusal(const PublishRefusal& refusal);
    // Waits for the answer of a call that was `sent`.
    int simple_call(bool sent, int sign);
    int not_sent();
    // Signs 14 and 15 end every command: the session is gone.
    std::optional<int> session_ended(const CPPSotp2& message);
    void print_notice(const IResponse& message);
    void print_count(int count);

    Options options_;
    IClient& client_;
    std::ostream& out_;
    std::ostream& err_;

    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Message> messages_;
    bool interrupted_ = false;
};

}  // namespace kemo::cli
