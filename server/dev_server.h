#pragma once
// kemo-devserver as one object: the information server and the web back end built from
// the command-line options, started and stopped together. Tests run it in-process on
// ephemeral ports.

#include <memory>
#include <string>

#include "server_options.h"

namespace kemo {

class InfoServer;
class WebBackend;

class DevServer {
  public:
    // The accounts file shipped with the server (server/accounts.json).
    static std::string default_accounts_file();

    // Reads the accounts and opens the notice file; throws std::runtime_error (or the
    // database's exception) with the reason when either cannot be used.
    explicit DevServer(const ServerOptions& options);
    ~DevServer();

    // Binds every port and starts serving; throws when a port cannot be bound.
    void start();
    void stop();

    std::uint16_t sotp_port() const;
    std::uint16_t probe_port() const;
    std::uint16_t http_port() const;
    // The partner web server's port; 0 when it does not run.
    std::uint16_t partner_port() const;
    // The token the administration endpoints require (new at each start).
    const std::string& admin_token() const;
    InfoServer& info() { return *info_; }

  private:
    std::unique_ptr<InfoServer> info_;
    std::unique_ptr<WebBackend> web_;
};

}  // namespace kemo
