#pragma once
// The update thread: once the session has logged in, checks for a new build every 30
// minutes; a manifest signed with the configured key that offers a version above the
// running one has its file downloaded and verified, the file is started as the updater
// ("[--config FILE] --replaces-version <code> -silentupdate <this program>"), which waits
// for this client to end; no check is made after that. Without a key no check is made. Every 30
// minutes it also refreshes the text advertisements, which then need no timer of their own.
//
// The object owns its thread: stop() and the destructor wake it and join it.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "update/packaged_update.h"
#include "update/update_manifest.h"
#include "update/update_state.h"
#include "web/http_getter.h"
#include "web/side_query.h"

namespace kemo {

struct UpdateThreadConfig {
    std::string web_base;                   // "http://host:side_port"
    std::filesystem::path download_target;  // update_download_target(...)
    std::filesystem::path program;          // the running executable
    // The key manifests must be signed with; nothing: updates are off.
    std::optional<UpdatePublicKey> key = built_in_update_public_key();
    // Only a version code above this one is installed.
    int running_version_code = kVersionCode;
    // Put before the updater's switch: the options this client was started with.
    std::vector<std::string> launch_arguments;
    std::chrono::milliseconds period{30 * 60 * 1000};
    // How often the thread looks for a login by itself: a fallback, since a login nudges
    // it at once (nudge()).
    std::chrono::milliseconds login_poll{60 * 1000};
    std::size_t max_download = std::size_t(512) * 1024 * 1024;
    std::shared_ptr<PackagedUpdate> packaged;  // set: only tell, the package manager installs
};

struct UpdateThreadHooks {
    // The account and city once the session is logged in; nothing before.
    std::function<std::optional<QueryIdentity>()> logged_in;
    // Once, as soon as the session has logged in (before the first check).
    std::function<void(const QueryIdentity&)> after_login;
    // Every period after the first check, on the update thread.
    std::function<void()> refresh_ads;
    // The updater has been started; `immediate`: the manifest's "isimm" was 1.
    std::function<void(bool immediate)> launched;
};

class UpdateThread {
  public:
    UpdateThread(UpdateThreadConfig config, UpdateThreadHooks hooks, UpdateState& state,
                 HttpGetter getter = HttpGetter());
    ~UpdateThread();
    UpdateThread(const UpdateThread&) = delete;
    UpdateThread& operator=(const UpdateThread&) = delete;

    void stop();
    // The session may have logged in: the thread waiting for the login looks again now.
    // Safe from any thread.
    void nudge();

  private:
    void run(std::stop_token stop);
    // Sleeps `period` or until stopped (or, with `until_nudged`, until nudged); false when
    // stopped.
    bool sleep_for(std::stop_token stop, std::chrono::milliseconds period,
                   bool until_nudged = false);
    // One check and, when it offers a build, its download and hand-over.
    bool try_update(std::stop_token stop, const QueryIdentity& who);

    UpdateThreadConfig config_;
    UpdateThreadHooks hooks_;
    UpdateState& state_;
    HttpGetter getter_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    bool nudged_ = false;  // under mutex_
    std::jthread thread_;
};

}  // namespace kemo
