#pragma once
// The GET of the side services, the update check and every other fetch from the web
// back end: the whole body of one address, or a result code saying why not.
//
// Every request carries "Accept: */*", asks every cache on the way not to answer
// ("Pragma: no-cache", "Cache-Control: no-cache") and names itself "Agent<seconds since
// boot>". It is bounded in time (connect, whole transfer) and in size, and a stop
// request from another thread ends it at once. When the computer reports itself offline
// no request is made, unless the address is on loopback, which needs no network.
//
// A getter holds only settings: one may serve several threads at once.

#include <chrono>
#include <cstddef>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace kemo {

namespace http_result {
inline constexpr int kOk = 0;          // the body is complete
inline constexpr int kOpenFailed = 1;  // no answer to read: bad address, no connection,
                                       // no response, or an HTTP error status (400 and up)
inline constexpr int kReadFailed = 3;  // the answer began but its body did not arrive
                                       // whole, or was larger than allowed
inline constexpr int kOffline = 4;     // the computer is offline; nothing was sent
}  // namespace http_result

struct HttpGetOptions {
    std::chrono::milliseconds connect_timeout{10'000};
    std::chrono::milliseconds transfer_timeout{60'000};  // the whole request, redirects included
    std::size_t max_body_bytes = 4 * 1024 * 1024;
    // The proxy of the environment (http_proxy, https_proxy, no_proxy); false: none.
    // Loopback addresses never go through a proxy.
    bool system_proxy = true;
    // Host names pinned to addresses ("host:port:address", as curl's --resolve), which
    // are then not looked up.
    std::vector<std::string> pinned_addresses;
};

struct HttpGetResult {
    int code = http_result::kOpenFailed;
    std::string body;      // the whole body when code is kOk, else empty
    long http_status = 0;  // of the last response, 0 when none came
    bool cancelled = false;
    // Why no request could be made at all (libcurl could not be loaded); empty otherwise.
    std::string error;
};

class HttpGetter {
  public:
    // Whether the computer is offline; asked before each request to a host that is not
    // loopback. It may be called from several threads at once.
    using OfflineCheck = std::function<bool()>;

    // Without an offline check, the system's network state decides (SystemNetworkState).
    explicit HttpGetter(HttpGetOptions options = {}, OfflineCheck offline = {});

    // Fetches `url` (http or https; redirects to those are followed, five at most). A stop
    // request on `stop` ends the request within milliseconds; the result is then
    // kOpenFailed or kReadFailed with `cancelled` set.
    HttpGetResult get(const std::string& url, std::stop_token stop = {}) const;

    const HttpGetOptions& options() const { return options_; }

    // "Agent%ld" with the seconds since the system started.
    static std::string user_agent();

  private:
    HttpGetOptions options_;
    OfflineCheck offline_;
};

}  // namespace kemo
