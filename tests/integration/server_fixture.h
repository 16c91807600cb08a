#pragma once
// What the server tests share: a server on ephemeral loopback ports, a raw SOTP session
// for the protocol's edges, and a real client object with a recording handler.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "clientcomm/cgc_base_client.h"
#include "clientcomm/cgc_client_handler.h"
#include "clientcomm/cpp_sotp2.h"
#include "clientcomm/crypter.h"
#include "clientcomm/sotp_frame.h"
#include "dev_server.h"
#include "info_server.h"

namespace kemo::testing {

using namespace std::chrono_literals;

// A temporary folder, removed with everything in it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// The server with the shipped accounts, no generated notices, on free ports.
class TestServer {
  public:
    // `sotp_port` 0 picks a free port; a restarted server passes the port it had.
    explicit TestServer(std::string data_dir = "", int history = 0, std::uint16_t sotp_port = 0);
    ~TestServer();
    DevServer& server() { return *server_; }
    InfoServer& info() { return server_->info(); }
    std::uint16_t sotp_port() const { return server_->sotp_port(); }
    std::uint16_t probe_port() const { return server_->probe_port(); }
    std::uint16_t http_port() const { return server_->http_port(); }
    const std::string& admin_token() const { return server_->admin_token(); }

  private:
    std::unique_ptr<DevServer> server_;
};

// One received message of a raw session.
struct RawMessage {
    std::shared_ptr<CPPSotp2> parsed;
    std::string text;  // UTF-8
};

// A blocking SOTP connection that speaks frames directly.
class RawSession {
  public:
    explicit RawSession(std::uint16_t port);
    ~RawSession();

    void send_bytes(const std::string& bytes);
    // Enciphers and frames a UTF-8 message text.
    void send_text(const std::string& utf8);
    // The next message; nothing when the connection ends or nothing comes in time.
    std::optional<RawMessage> next(std::chrono::milliseconds timeout = 5s);
    // The next message with that Sign (others are skipped).
    std::optional<RawMessage> next_sign(std::int32_t sign, std::chrono::milliseconds timeout = 5s);
    // Whether the server closed the connection (reads and drops what comes first).
    bool closed_by_server(std::chrono::milliseconds timeout = 5s);

    std::string open();  // the Sid
    // A CALL in the session form with "Name;type;value" parameters.
    void call(const std::string& api, std::int32_t sign,
              const std::vector<std::tuple<std::string, std::string, std::string>>& params = {});
    std::int32_t login(const std::string& account, const std::string& password = "demo123");

    const std::string& sid() const { return sid_; }

  private:
    int fd_ = -1;
    const CCrypter crypter_;
    FrameReader reader_;
    std::string sid_;
    int cid_ = 1;
};

// What a handler saw of one message.
struct Seen {
    std::int32_t sign = 0, result = 0;
    bool open = false;
    std::int32_t line_num = 0, msg_count = 0, global_id = 0, id = 0, user_id = 0, type_id = 0,
                 city_id = 0;
    std::string message, phone, reason, title, content, account, city, from_city, to_city,
        send_time, state, ext, company;
};

class RecordingHandler : public CgcClientHandler {
  public:
    void on_message(const IResponse& m) override;
    // Waits until `count` messages that `match` accepts were seen; returns them in order.
    std::vector<Seen> wait_for(const std::function<bool(const Seen&)>& match, std::size_t count = 1,
                               std::chrono::milliseconds timeout = 10s);
    std::vector<Seen> seen();
    void clear();

  private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<Seen> seen_;
};

// A client object connected to the test server and logged in.
class TestClient {
  public:
    TestClient(std::uint16_t port, const std::string& account,
               const std::string& password = "demo123");
    ~TestClient();
    CgcBaseClient& operator*() { return *client_; }
    CgcBaseClient* operator->() { return client_.get(); }
    RecordingHandler& handler() { return handler_; }
    // Waits for a message of that Sign (the n-th one when count > 1).
    Seen wait_sign(std::int32_t sign, std::size_t count = 1);

  private:
    RecordingHandler handler_;
    std::unique_ptr<CgcBaseClient> client_;
};

auto sign_is(std::int32_t sign) -> std::function<bool(const Seen&)>;

}  // namespace kemo::testing
