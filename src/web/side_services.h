#pragma once
// The fetches of the side services: the login picture, the application list, the text
// advertisements and the login popup. Each runs on a thread of its own, owned here; at
// most one of each kind runs at a time, and stop() (or the destructor) cancels and joins
// them, so no fetch outlives the object. A fetch that fails (offline, no answer, an
// error status, a read failure) or whose body is to be dropped (an error page for the
// picture, a document that does not parse, a popup without notices) calls nothing and is
// not retried: the next scheduled start tries again.
//
// Results are handed to the handlers ON THE FETCH THREAD, already interpreted (see
// side_documents.h). The local database and the windows belong to the UI thread, so a
// handler only posts its result to the main window, which stores and shows it there:
//   login_picture -> code 105: AccountStore::store_login_picture(who.account, picture)
//   applications  -> code 102: AppStore::replace_apps(apps) (the tree is not rebuilt)
//   text_ads      -> code 101: AccountStore::store_main_title(who.account, main_title)
//                    when the title is not empty, then the title label and both strips
//   login_popup   -> code 1013: the notification popup with these notices
// Database errors there are ignored. A handler must not call back into this object's
// stop() or destructor; it may throw nothing (an exception is dropped with the result).

#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "db/app_store.h"
#include "web/http_getter.h"
#include "web/side_documents.h"
#include "web/side_query.h"

namespace kemo {

enum class SideFetch { kLoginPicture, kApplications, kTextAds, kLoginPopup };

struct SideServiceHandlers {
    std::function<void(const QueryIdentity& who, std::string picture)> login_picture;
    std::function<void(const QueryIdentity& who, std::vector<AppLink> apps)> applications;
    std::function<void(const QueryIdentity& who, TextAds ads)> text_ads;
    std::function<void(const QueryIdentity& who, LoginPopup popup)> login_popup;
};

class SideServices {
  public:
    // `base_url` is the web back end's "http://host:side_port"
    // (DeploymentSettings::web_side_base()).
    SideServices(std::string base_url, SideServiceHandlers handlers,
                 HttpGetter getter = HttpGetter());
    // Cancels and joins every running fetch; no handler runs after it returns.
    ~SideServices();
    SideServices(const SideServices&) = delete;
    SideServices& operator=(const SideServices&) = delete;

    // Starts a fetch of `kind` for `who`, from any thread. False when one of that kind is
    // still running, when the kind has no handler, after stop(), or when no thread could
    // be started; nothing is queued then.
    bool start(SideFetch kind, QueryIdentity who);
    // Whether a fetch of `kind` is running.
    bool busy(SideFetch kind) const;
    // Cancels the running fetches and waits for their threads (milliseconds, as every
    // request ends as soon as it is asked to); later starts are refused.
    void stop();

    // The left web panel's home page for `who`, with a fresh token.
    std::string left_panel_url(const QueryIdentity& who) const;
    const std::string& base_url() const { return base_url_; }

  private:
    struct Slot {
        std::jthread thread;
        std::atomic<bool> busy{false};
    };

    void run(SideFetch kind, const QueryIdentity& who, std::stop_token stop);
    bool has_handler(SideFetch kind) const;

    const std::string base_url_;
    const SideServiceHandlers handlers_;
    const HttpGetter getter_;
    mutable std::mutex mutex_;  // the threads of the slots and `stopped_`
    bool stopped_ = false;
    std::array<Slot, 4> slots_;
};

}  // namespace kemo
