/*
 * Fetches one address with libcurl and blocks the caller until the transfer ends, fails or is
 * stopped. get() first deals with a library that did not load, an unreadable address and an
 * offline machine, then drives one easy handle through a multi handle, whose wait can be woken
 * from another thread. The curl callbacks record their findings in a Transfer on get()'s stack,
 * and get() combines these with curl's outcome to choose the result code.
 */
#include "web/http_getter.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include "text/cache_token.h"
#include "web/curl_library.h"
#include "web/network_state.h"

namespace kemo {
namespace {

// What the callbacks of one transfer share.
struct Transfer {
    std::string body;
    // on_body keeps body.size() at or below this, which its subtraction relies on.
    std::size_t max_body = 0;
    bool too_big = false;
    bool answer_started = false;  // a final (not redirecting) response began
    std::stop_token stop;
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    // Written as a subtraction so that a sum cannot overflow. With a limit of 10 and 8 bytes held,
    // 2 more are taken and 3 are refused.
    if (n > t.max_body - t.body.size()) {
        t.too_big = true;
        return 0;  // ends the transfer with CURLE_WRITE_ERROR
    }
    t.body.append(data, n);
    return n;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        // "HTTP/1.1 200 OK": a redirect's headers are followed by the next response's.
        const std::size_t blank = line.find(' ');
        // Takes the three characters after the first blank, so "HTTP/2 404" gives 404. A status
        // line without a blank gives 0, which does not count as a started answer.
        const int status = blank == std::string_view::npos
                               ? 0
                               : std::atoi(std::string(line.substr(blank + 1, 3)).c_str());
        // Set anew by each status line, so after a redirect the flag describes the latest
        // response; 1xx and 3xx leave it false.
        t.answer_started = status >= 200 && (status < 300 || status >= 400);
    }
    // Returning fewer bytes than were given would make curl end the transfer.
    return size * count;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A value other than 0 makes curl end the transfer with CURLE_ABORTED_BY_CALLBACK.
    return static_cast<Transfer*>(user)->stop.stop_requested() ? 1 : 0;
}

// The deleters carry the function table because libcurl is loaded at run time and its functions
// are reached through pointers. unique_ptr does not call them for a null handle.
struct EasyDeleter {
    const CurlLibrary* curl;
    void operator()(CURL* h) const { curl->easy_cleanup(h); }
};
struct MultiDeleter {
    const CurlLibrary* curl;
    void operator()(CURLM* m) const { curl->multi_cleanup(m); }
};
struct ListDeleter {
    const CurlLibrary* curl;
    void operator()(curl_slist* l) const { curl->slist_free_all(l); }
};
struct UrlDeleter {
    const CurlLibrary* curl;
    void operator()(CURLU* u) const { curl->url_cleanup(u); }
};

// The host of `url`; nothing when it is not an address curl understands.
std::optional<std::string> host_of(const CurlLibrary& curl, const std::string& url) {
    std::unique_ptr<CURLU, UrlDeleter> parsed(curl.url(), UrlDeleter{&curl});
    if (!parsed || curl.url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        return std::nullopt;
    }
    char* host = nullptr;
    if (curl.url_get(parsed.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK || host == nullptr) {
        return std::nullopt;
    }
    // The text from url_get belongs to the caller, so it is copied and then released with curl's
    // own free.
    std::string text(host);
    curl.free(host);
    return text;
}

}  // namespace

HttpGetter::HttpGetter(HttpGetOptions options, OfflineCheck offline)
    : options_(std::move(options)), offline_(std::move(offline)) {
    // Fills in a check when none was given, so that get() can call offline_ without testing it.
    if (!offline_) offline_ = [] { return SystemNetworkState().offline(); };
}

// A tick of 90500 gives "Agent90".
std::string HttpGetter::user_agent() { return "Agent" + std::to_string(boot_tick_ms() / 1000); }

// The handles, lists and Transfer are local to the call. Early returns that set no code leave the
// default one of HttpGetResult.
HttpGetResult HttpGetter::get(const std::string& url, std::stop_token stop) const {
    using namespace http_result;
    HttpGetResult result;
    const CurlLoad& loaded = curl_library();
    if (loaded.library == nullptr) {
        result.error = loaded.error;
        return result;
    }
    const CurlLibrary& curl = *loaded.library;

    const std::optional<std::string> host = host_of(curl, url);
    if (!host) return result;
    // A loopback host needs no network, so it skips the offline check here and the proxy further
    // down.
    const bool loopback = is_loopback_host(*host);
    if (!loopback && offline_()) {
        result.code = kOffline;
        return result;
    }
    if (stop.stop_requested()) {
        result.cancelled = true;
        return result;
    }

    // Locals are destroyed in reverse order, so the multi handle is cleaned up before the easy
    // handle.
    std::unique_ptr<CURL, EasyDeleter> easy(curl.easy_init(), EasyDeleter{&curl});
    std::unique_ptr<CURLM, MultiDeleter> multi(curl.multi_init(), MultiDeleter{&curl});
    if (!easy || !multi) return result;
    CURL* h = easy.get();

    Transfer transfer;
    transfer.max_body = options_.max_body_bytes;
    transfer.stop = stop;

    std::unique_ptr<curl_slist, ListDeleter> headers(nullptr, ListDeleter{&curl});
    for (const char* line : {"Accept: */*", "Pragma: no-cache", "Cache-Control: no-cache"}) {
        // slist_append returns the head of the list, the same pointer after the first line.
        // release() must give it up first, or reset() would free the list that is still in use.
        headers.reset(curl.slist_append(headers.release(), line));
    }
    // curl does not copy this list or the headers, so both must live until the transfer is over.
    std::unique_ptr<curl_slist, ListDeleter> pins(nullptr, ListDeleter{&curl});
    for (const std::string& pin : options_.pinned_addresses) {
        pins.reset(curl.slist_append(pins.release(), pin.c_str()));
    }
    const std::string agent = user_agent();

    curl.easy_setopt(h, CURLOPT_URL, url.c_str());
    curl.easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects have a list of their own; the option above does not cover them.
    curl.easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl.easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    // A sixth redirect makes the transfer fail. As a 3xx response leaves answer_started false, the
    // result is kOpenFailed.
    curl.easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    // Keeps curl from using signals for timeouts, which would disturb a program with several
    // threads.
    curl.easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // easy_setopt is variadic and reads a long here, so the casts are required.
    curl.easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(options_.connect_timeout.count()));
    curl.easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.transfer_timeout.count()));
    curl.easy_setopt(h, CURLOPT_USERAGENT, agent.c_str());
    curl.easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    // A status of 400 or more becomes an error instead of handing over the error page as the body.
    curl.easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    // A body announced larger than allowed is refused before it is read.
    curl.easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(options_.max_body_bytes));
    // on_body enforces the limit on the bytes received, which also covers a body whose size was
    // not announced.
    curl.easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
    curl.easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl.easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
    curl.easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
    curl.easy_setopt(h, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl.easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
    // Without this curl does not call on_progress.
    curl.easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    if (pins) curl.easy_setopt(h, CURLOPT_RESOLVE, pins.get());
    if (!options_.system_proxy) {
        // An empty name also switches off a proxy set in the environment variables.
        curl.easy_setopt(h, CURLOPT_PROXY, "");
    } else if (loopback) {
        curl.easy_setopt(h, CURLOPT_NOPROXY, "*");
    }

    if (curl.multi_add_handle(multi.get(), h) != CURLM_OK) return result;
    CURLcode outcome = CURLE_FAILED_INIT;
    // The stop callback lives in the block below, so it is gone before the multi handle is cleaned
    // up. Its destructor waits for a call running on another thread, so multi_wakeup cannot meet a
    // freed handle.
    bool finished = false;
    {
        // A stop request wakes the wait below at once; the progress callback would only
        // see it at its next call, up to a second later on a silent connection.
        std::stop_callback wake(stop, [&curl, m = multi.get()] { curl.multi_wakeup(m); });
        int running = 1;
        while (!stop.stop_requested()) {
            if (curl.multi_perform(multi.get(), &running) != CURLM_OK) break;
            int queued = 0;
            // The message belongs to curl, so its result is copied out at once.
            while (CURLMsg* message = curl.multi_info_read(multi.get(), &queued)) {
                if (message->msg == CURLMSG_DONE) {
                    outcome = message->data.result;
                    finished = true;
                }
            }
            // Leaving when nothing runs keeps the loop from waiting on without a transfer.
            if (finished || running == 0) break;
            // Sleeps until there is socket activity, a wakeup or one second has passed.
            if (curl.multi_poll(multi.get(), nullptr, 0, 1000, nullptr) != CURLM_OK) break;
        }
    }
    curl.easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.http_status);
    // libcurl wants the easy handle taken out before either handle is cleaned up.
    curl.multi_remove_handle(multi.get(), h);

    // A transfer that finished before the stop was noticed keeps its own outcome. When the loop
    // broke on a curl error, cancelled stays false unless a stop was requested too.
    if (!finished || outcome == CURLE_ABORTED_BY_CALLBACK) {
        result.cancelled = stop.stop_requested();
        result.code = transfer.answer_started ? kReadFailed : kOpenFailed;
    } else if (outcome == CURLE_OK) {
        result.code = kOk;
        result.body = std::move(transfer.body);
    } else if (outcome == CURLE_HTTP_RETURNED_ERROR) {
        result.code = kOpenFailed;
    } else if (transfer.too_big || outcome == CURLE_FILESIZE_EXCEEDED) {
        result.code = kReadFailed;
    } else {
        // A timeout while connecting gives kOpenFailed; one after a 200 status line gives
        // kReadFailed. The partial body is not passed on.
        result.code = transfer.answer_started ? kReadFailed : kOpenFailed;
    }
    return result;
}

}  // namespace kemo
