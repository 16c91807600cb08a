/*
 * Builds the two servers from the options and runs them as one. The constructor loads the
 * accounts, opens the notice store, fills an empty one with history and moves all of it into the
 * information server; the web back end comes last because it takes a reference to that server.
 * start() and stop() work in opposite orders, and the port getters ask the servers themselves.
 */
#include "dev_server.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>

#include "info_server.h"
#include "notice_generator.h"
#include "notice_store.h"
#include "platform/user_folders.h"
#include "server_accounts.h"
#include "web_backend.h"

#ifndef KEMO_DEFAULT_ACCOUNTS
#define KEMO_DEFAULT_ACCOUNTS "server/accounts.json"
#endif

namespace kemo {

std::string DevServer::default_accounts_file() {
    // An installed server reads the sample accounts it ships (../share/kemo-devserver
    // beside its folder); the build tree reads the source's.
    const std::filesystem::path installed =
        program_folder().parent_path() / "share" / "kemo-devserver" / "accounts.json";
    // With an error_code, a path that is missing or cannot be examined gives false instead of an
    // exception, and the built-in path is used.
    std::error_code error;
    if (std::filesystem::is_regular_file(installed, error)) return installed.string();
    return KEMO_DEFAULT_ACCOUNTS;
}

DevServer::DevServer(const ServerOptions& options) {
    ServerAccounts accounts = ServerAccounts::load_file(
        options.accounts_file.empty() ? default_accounts_file() : options.accounts_file);

    auto store = std::make_unique<NoticeStore>();
    if (!options.data_dir.empty()) {
        std::filesystem::create_directories(options.data_dir);
        store->open_file((std::filesystem::path(options.data_dir) / "notices.db").string());
    }
    const std::uint64_t seed = options.seed ? *options.seed : std::random_device{}();
    auto generator = std::make_unique<NoticeGenerator>(seed);
    // A store that already loaded notices from its file keeps them as they are.
    if (store->size() == 0 && options.history > 0) {
        // A history spread over the last day, so that a fresh server has pages to show
        // and the market view a day's rhythm.
        const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count();
        // A history of 100 gives a step of 864 seconds: the first notice is dated 24 hours back,
        // the last 864 seconds back. Above 86400 the division gives 0, so the step is held at 1.
        const std::int64_t step = std::max<std::int64_t>(1, 24 * 3600 / options.history);
        for (int i = 0; i < options.history; ++i) {
            store->add(generator->next(now - (options.history - i) * step));
        }
        store->flush();
    }

    InfoServerConfig info;
    info.bind_address = options.bind_address;
    info.sotp_port = options.sotp_port;
    info.probe_port = options.probe_port;
    info.rate = options.rate;
    info_ = std::make_unique<InfoServer>(std::move(info), std::move(accounts), std::move(store),
                                         std::move(generator));

    WebBackendConfig web;
    web.bind_address = options.bind_address;
    web.port = options.http_port;
    web.partner_port = options.partner_port;
    web.data_dir = options.data_dir;
    web.update_vercode = options.update_vercode;
    web.update_dir = options.update_dir;
    web_ = std::make_unique<WebBackend>(std::move(web), *info_);
}

DevServer::~DevServer() { stop(); }

void DevServer::start() {
    info_->start();
    web_->start();
}

void DevServer::stop() {
    // The web back end stops first because it refers to the information server. The destructor
    // calls this again after an explicit stop().
    if (web_) web_->stop();
    if (info_) info_->stop();
}

std::uint16_t DevServer::sotp_port() const { return info_->sotp_port(); }
std::uint16_t DevServer::probe_port() const { return info_->probe_port(); }
std::uint16_t DevServer::http_port() const { return web_->port(); }
std::uint16_t DevServer::partner_port() const { return web_->partner_port(); }
const std::string& DevServer::admin_token() const { return web_->admin_token(); }

}  // namespace kemo
