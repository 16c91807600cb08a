#pragma once
// An HTTP server on a free loopback port for the cases the reference server does not
// play: the test adds its routes, every request that reaches the server is recorded,
// and slow routes wait behind a gate that the test, or the server's end, opens.

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kemo::testing {

struct SeenRequest {
    std::string path;
    httplib::Params params;
    httplib::Headers headers;
};

class LocalHttpServer {
  public:
    LocalHttpServer();
    // Opens the gate, stops the server and joins its thread.
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // Add routes here before start().
    httplib::Server& http() { return http_; }
    void start();
    std::uint16_t port() const { return port_; }
    // "http://127.0.0.1:<port>"
    std::string base() const;

    // For route handlers: waits until the gate opens; false when `limit` passed first.
    bool wait_at_gate(std::chrono::milliseconds limit = std::chrono::seconds(20));
    void open_gate();

    // What reached the server so far (recorded before routing, so slow routes count).
    std::size_t requests() const;
    std::vector<SeenRequest> requests_seen() const;

  private:
    httplib::Server http_;
    std::uint16_t port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable gate_cv_;
    bool gate_open_ = false;
    std::vector<SeenRequest> seen_;
};

}  // namespace kemo::testing
