/*
 * Runs an httplib server on a thread of its own and notes each request before it is routed.
 * start() binds first and returns only once the server is running, so the port is known and
 * requests can follow at once. One mutex guards both the record and the gate, since handlers and
 * the test use them from different threads.
 */
#include "local_http_server.h"

#include <stdexcept>

namespace kemo::testing {

LocalHttpServer::LocalHttpServer() {
    http_.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
        std::lock_guard lock(mutex_);
        seen_.push_back({request.path, request.params, request.headers});
        // Unhandled tells httplib to go on to the normal routes; the hook only records.
        return httplib::Server::HandlerResponse::Unhandled;
    });
}

LocalHttpServer::~LocalHttpServer() {
    // The gate opens first, because join() would otherwise wait for handlers still held at it. A
    // server that was never started has no thread to join.
    open_gate();
    if (thread_.joinable()) {
        http_.stop();
        thread_.join();
    }
}

void LocalHttpServer::start() {
    const int port = http_.bind_to_any_port("127.0.0.1");
    if (port <= 0) throw std::runtime_error("cannot bind a loopback port");
    port_ = static_cast<std::uint16_t>(port);
    thread_ = std::thread([this] { http_.listen_after_bind(); });
    while (!http_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::string LocalHttpServer::base() const { return "http://127.0.0.1:" + std::to_string(port_); }

bool LocalHttpServer::wait_at_gate(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return gate_cv_.wait_for(lock, limit, [this] { return gate_open_; });
}

void LocalHttpServer::open_gate() {
    {
        std::lock_guard lock(mutex_);
        gate_open_ = true;
    }
    gate_cv_.notify_all();
}

std::size_t LocalHttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return seen_.size();
}

std::vector<SeenRequest> LocalHttpServer::requests_seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
}

}  // namespace kemo::testing
