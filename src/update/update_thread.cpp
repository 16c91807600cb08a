/*
 * Runs one background thread that waits for a login, then alternates update attempts with
 * advertisement refreshes. The hooks run on that thread, so a slow hook delays the next round.
 * nudge and stop reach it through the condition variable in sleep_for, and UpdateState carries the
 * result to the rest of the program. The state object is held by reference and must outlive this
 * one.
 */
#include "update/update_thread.h"

#include <pthread.h>

#include "update/program_launch.h"
#include "update/update_check.h"
#include "update/update_download.h"

namespace kemo {

UpdateThread::UpdateThread(UpdateThreadConfig config, UpdateThreadHooks hooks, UpdateState& state,
                           HttpGetter getter)
    : config_(std::move(config)),
      hooks_(std::move(hooks)),
      state_(state),
      getter_(std::move(getter)) {
    state_.set_thread_running(true);
    // Started in the body, when all members exist, since run uses them at once.
    thread_ = std::jthread([this](std::stop_token stop) {
        pthread_setname_np(pthread_self(), "kemo-update");
        run(stop);
    });
}

UpdateThread::~UpdateThread() { stop(); }

void UpdateThread::stop() {
    // Makes a second call harmless, such as the destructor's after an explicit stop.
    if (!thread_.joinable()) return;
    thread_.request_stop();
    thread_.join();
    state_.set_thread_running(false);
}

void UpdateThread::nudge() {
    {
        // Setting the flag under the mutex keeps a nudge from slipping between the waiter's test
        // and its sleep.
        std::lock_guard lock(mutex_);
        nudged_ = true;
    }
    wake_.notify_all();
}

bool UpdateThread::sleep_for(std::stop_token stop, std::chrono::milliseconds period,
                             bool until_nudged) {
    std::unique_lock lock(mutex_);
    // A nudge that came before the wait ends it immediately; without until_nudged only a stop or
    // the elapsed period does.
    wake_.wait_for(lock, stop, period, [&] { return until_nudged && nudged_; });
    // Each sleep uses up the nudge, so one left from the login wait cannot shorten a later one.
    nudged_ = false;
    return !stop.stop_requested();
}

bool UpdateThread::try_update(std::stop_token stop, const QueryIdentity& who) {
    if (state_.launched() || !config_.key) return false;
    // A program of the package manager only learns of a newer build, never installs it.
    if (config_.packaged) {
        config_.packaged->check(getter_, config_.web_base, who, *config_.key, stop);
        return false;
    }
    const std::optional<UpdateManifest> manifest =
        fetch_verified_update(getter_, config_.web_base, who, *config_.key, config_.download_target,
                              config_.max_download, stop);
    if (!manifest) return false;
    std::error_code ignored;
    // Never back to an older build, nor the same one again.
    if (manifest->ver_code <= config_.running_version_code) {
        std::filesystem::remove(config_.download_target, ignored);
        return false;
    }
    // Kept in a variable because the state needs the same list to start the updater again.
    std::vector<std::string> arguments = config_.launch_arguments;
    arguments.insert(arguments.end(),
                     {"--replaces-version", std::to_string(config_.running_version_code),
                      "-silentupdate", config_.program.string()});
    const pid_t updater = launch_program(config_.download_target, arguments);
    if (updater < 0) {
        // Nothing will run this copy now; the next round downloads it afresh.
        std::filesystem::remove(config_.download_target, ignored);
        return false;
    }
    // Recorded before the hook runs, so a hook that asks the state already finds the updater
    // there.
    state_.set_updater(updater, config_.download_target, std::move(arguments));
    if (hooks_.launched) hooks_.launched(manifest->immediate());
    return true;
}

void UpdateThread::run(std::stop_token stop) {
    std::optional<QueryIdentity> who;
    while (!(who = hooks_.logged_in ? hooks_.logged_in() : std::nullopt)) {
        // A nudge or the poll period leads to another look; only a stop ends the thread here.
        if (!sleep_for(stop, config_.login_poll, /*until_nudged=*/true)) return;
    }
    if (hooks_.after_login) hooks_.after_login(*who);
    while (!stop.stop_requested()) {
        // The account's city may have changed since the last check.
        if (auto now = hooks_.logged_in ? hooks_.logged_in() : std::nullopt) who = std::move(now);
        // After a hand-over no more checks are made, but the advertisements still refresh.
        try_update(stop, *who);
        // Sleeping before the refresh puts the first one a full period after login.
        if (!sleep_for(stop, config_.period)) return;
        if (hooks_.refresh_ads) hooks_.refresh_ads();
    }
}

}  // namespace kemo
