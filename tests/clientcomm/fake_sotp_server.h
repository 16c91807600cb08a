#pragma once
// A scripted SOTP/2.0 peer on a loopback port for the client tests: it accepts
// connections, records every message it receives, and sends whatever the test says.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "clientcomm/cpp_sotp2.h"
#include "clientcomm/crypter.h"

namespace kemo::testing {

struct ReceivedMessage {
    int connection;    // 1 for the first accepted connection, and so on
    std::string text;  // UTF-8
    std::shared_ptr<CPPSotp2> parsed;
};

class FakeSotpServer {
  public:
    // Answers every OPEN with a fresh Sid unless told otherwise.
    FakeSotpServer();
    ~FakeSotpServer();

    std::uint16_t port() const { return port_; }
    bool answer_open = true;

    // Waits for the next received message that `match` accepts (earlier ones that it
    // does not accept are dropped); nothing after `timeout`.
    std::optional<ReceivedMessage> wait_for(
        const std::function<bool(const ReceivedMessage&)>& match,
        std::chrono::milliseconds timeout = std::chrono::seconds(5));
    std::optional<ReceivedMessage> wait_for_api(
        const std::string& api, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Whether no message but keep-alives arrives within `window` (consumes what came).
    bool quiet_for(std::chrono::milliseconds window);

    // Sends a message (UTF-8 text) on the newest connection.
    bool send(const std::string& text);
    // Sends raw bytes on the newest connection.
    bool send_raw(const std::string& bytes);
    // Closes every connection the server holds.
    void drop_connections();
    int connections() const;

  private:
    void accept_loop();
    void serve(int fd, int connection);

    const CCrypter crypter_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::jthread acceptor_;
    std::vector<std::jthread> readers_;

    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<ReceivedMessage> received_;
    std::vector<int> fds_;
    int connection_count_ = 0;
    int next_sid_ = 1;
};

// The wire text of a parameter block, for composing server messages in tests.
std::string pv(const std::string& name, const std::string& type, const std::string& value_utf8);

}  // namespace kemo::testing
