/*
 * Runs each kind of fetch on its own thread, with one slot per kind holding the thread and a busy
 * flag. A start claims the slot; the thread then builds the address, gets the body, interprets it,
 * calls the handler and clears the flag as its last step. The base address, handlers and getter
 * are constant, so threads read them without the mutex, which guards the slots' threads and the
 * stopped mark. Stopping is final.
 */
#include "web/side_services.h"

#include <pthread.h>

#include <system_error>
#include <utility>

namespace kemo {
namespace {

// The enumerator's value is the index into the slots, so a new kind also needs a larger slot
// array, here and in stop().
std::size_t slot_of(SideFetch kind) { return static_cast<std::size_t>(kind); }

SideService service_of(SideFetch kind) {
    switch (kind) {
        case SideFetch::kLoginPicture:
            return SideService::kLoginPicture;
        case SideFetch::kApplications:
            return SideService::kApplications;
        case SideFetch::kTextAds:
            return SideService::kTextAds;
        case SideFetch::kLoginPopup:
            break;
    }
    return SideService::kLoginPopup;
}

// Thread names for ps, top and debuggers (at most 15 characters).
const char* thread_name(SideFetch kind) {
    switch (kind) {
        case SideFetch::kLoginPicture:
            return "kemo-web-logo";
        case SideFetch::kApplications:
            return "kemo-web-apps";
        case SideFetch::kTextAds:
            return "kemo-web-ads";
        case SideFetch::kLoginPopup:
            break;
    }
    return "kemo-web-popup";
}

template <typename Handler, typename Value>
void deliver(const Handler& handler, const QueryIdentity& who, Value&& value,
             const std::stop_token& stop) {
    // A stop seen here drops a result that has already arrived. One that comes later does not
    // interrupt the handler; stop() then waits for it to return.
    if (stop.stop_requested()) return;
    try {
        handler(who, std::forward<Value>(value));
    } catch (...) {
        // A failing handler loses its result, as a failed fetch would; it must not end
        // the program from a worker thread.
    }
}

}  // namespace

SideServices::SideServices(std::string base_url, SideServiceHandlers handlers, HttpGetter getter)
    : base_url_(std::move(base_url)), handlers_(std::move(handlers)), getter_(std::move(getter)) {}

SideServices::~SideServices() { stop(); }

bool SideServices::has_handler(SideFetch kind) const {
    switch (kind) {
        case SideFetch::kLoginPicture:
            return static_cast<bool>(handlers_.login_picture);
        case SideFetch::kApplications:
            return static_cast<bool>(handlers_.applications);
        case SideFetch::kTextAds:
            return static_cast<bool>(handlers_.text_ads);
        case SideFetch::kLoginPopup:
            return static_cast<bool>(handlers_.login_popup);
    }
    return false;
}

bool SideServices::start(SideFetch kind, QueryIdentity who) {
    // Without this test a fetch would run to its end only to call an empty function.
    if (!has_handler(kind)) return false;
    std::lock_guard lock(mutex_);
    if (stopped_) return false;
    Slot& slot = slots_[slot_of(kind)];
    if (slot.busy.load()) return false;
    // The previous fetch of this kind has cleared its flag as its last step: it has ended
    // or is just returning.
    if (slot.thread.joinable()) slot.thread.join();
    // The flag is set before the thread exists. Set afterwards, it could overwrite the clearing by
    // a fetch that had already ended, and this kind would stay busy for good.
    slot.busy.store(true);
    try {
        // The thread owns its copy of the identity but only points to this object, which is why
        // the destructor has to join it.
        slot.thread = std::jthread([this, kind, who = std::move(who)](std::stop_token stop) {
            pthread_setname_np(pthread_self(), thread_name(kind));
            run(kind, who, stop);
            slots_[slot_of(kind)].busy.store(false);
        });
    } catch (const std::system_error&) {
        slot.busy.store(false);
        return false;
    }
    return true;
}

bool SideServices::busy(SideFetch kind) const { return slots_[slot_of(kind)].busy.load(); }

void SideServices::stop() {
    std::array<std::jthread, 4> threads;
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        // The threads are moved out so that the joins happen without the mutex. A handler calling
        // start() would otherwise wait for the mutex while stop() waited for that handler. A later
        // call, such as the destructor's, finds nothing left to join.
        for (std::size_t i = 0; i < slots_.size(); ++i) threads[i] = std::move(slots_[i].thread);
    }
    // Ask all first so that they end together, then wait for each.
    for (std::jthread& t : threads) t.request_stop();
    for (std::jthread& t : threads) {
        if (t.joinable()) t.join();
    }
}

std::string SideServices::left_panel_url(const QueryIdentity& who) const {
    return side_service_url(base_url_, SideService::kLeftPanel, who);
}

void SideServices::run(SideFetch kind, const QueryIdentity& who, std::stop_token stop) {
    // Runs on the fetch thread. The token passed on is the one that stop() triggers, so a request
    // under way is cut short; it then returns a code other than kOk and ends here without a call.
    HttpGetResult got = getter_.get(side_service_url(base_url_, service_of(kind), who), stop);
    if (got.code != http_result::kOk) return;
    switch (kind) {
        case SideFetch::kLoginPicture:
            if (auto picture = login_picture_from(std::move(got.body))) {
                deliver(handlers_.login_picture, who, std::move(*picture), stop);
            }
            break;
        case SideFetch::kApplications:
            if (auto apps = parse_app_list(got.body)) {
                deliver(handlers_.applications, who, std::move(*apps), stop);
            }
            break;
        case SideFetch::kTextAds:
            if (auto ads = parse_text_ads(got.body)) {
                deliver(handlers_.text_ads, who, std::move(*ads), stop);
            }
            break;
        case SideFetch::kLoginPopup:
            if (auto popup = parse_login_popup(got.body)) {
                deliver(handlers_.login_popup, who, std::move(*popup), stop);
            }
            break;
    }
}

}  // namespace kemo
