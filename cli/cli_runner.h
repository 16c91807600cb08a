#pragma once
// Runs one kemo-cli command against the client object: connect, log in, send the
// command's call and print the answers as they arrive.

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <ostream>

#include "cli_options.h"
#include "clientcomm/cgc_client_handler.h"
#include "clientcomm/cpp_sotp2.h"
#include "clientcomm/i_client.h"

namespace kemo::cli {

enum ExitCode {
    kOk = 0,
    kFailed = 1,       // the command's answer says it failed, or it did not come in time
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
    // The next message; nothing when interrupted or after `timeout` (none: wait on).
    std::optional<Message> next(std::optional<std::chrono::milliseconds> timeout);
    // The next message with that Sign (others are dropped); nothing after --timeout.
    std::optional<Message> next_with_sign(std::int32_t sign);
    int log_in(const std::string& password);
    int follow();
    int list_notices(int count_sign, int page_sign, int live_sign);
    int search();
    int mine();
    int publish();
    int simple_call(int sign);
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
