#pragma once
// The web back end: advertisement texts, the application list, the login picture, popup
// notices, the update manifest, crash-report upload, rating and reservation pages, the
// download folder, and the administration of the information server.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "admin_guard.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace kemo {

class InfoServer;

struct WebBackendConfig {
    std::string bind_address = "127.0.0.1";
    std::uint16_t port = 8888;         // 0 picks a free port
    std::string data_dir;              // crash reports and "/syslog/" downloads; empty: none kept
    std::int32_t update_vercode = 66;  // 66: the client is up to date
    // Signed updates: "manifest.json" is served as the manifest and the files beside it
    // under "/updates/". Empty: an unsigned manifest of update_vercode.
    std::string update_dir;
    std::size_t max_report_bytes = 32 * 1024 * 1024;
    // The partner web server of the 扬州 fixed tabs ("/login.aspx") on a port of its own;
    // 0 picks a free port, nothing serves none.
    std::optional<std::uint16_t> partner_port;
};

class WebBackend {
  public:
    // `info` receives the administration requests; it must outlive this object.
    WebBackend(WebBackendConfig config, InfoServer& info);
    ~WebBackend();
    WebBackend(const WebBackend&) = delete;
    WebBackend& operator=(const WebBackend&) = delete;

    // Binds the port (throws std::runtime_error when it cannot) and serves on a thread.
    void start();
    void stop();
    std::uint16_t port() const { return port_; }
    // The partner server's port; 0 when it does not run.
    std::uint16_t partner_port() const { return partner_port_; }
    std::uint64_t reports_received() const { return reports_.load(); }
    // What an administration request must carry (admin_guard.h); new at each start.
    const std::string& admin_token() const { return admin_.token(); }

  private:
    void add_routes();
    void partner_login_page(const httplib::Request& q, httplib::Response& r);
    void start_partner();
    std::string base_url(const httplib::Request& request) const;

    WebBackendConfig config_;
    InfoServer& info_;
    const AdminGuard admin_;
    std::unique_ptr<httplib::Server> http_;
    std::uint16_t port_ = 0;
    std::atomic<std::uint64_t> reports_{0};
    std::atomic<bool> listening_done_{false};
    std::thread thread_;
    std::unique_ptr<httplib::Server> partner_;
    std::uint16_t partner_port_ = 0;
    std::atomic<bool> partner_done_{false};
    std::thread partner_thread_;
};

}  // namespace kemo
