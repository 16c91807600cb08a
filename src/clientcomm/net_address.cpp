#include "net_address.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace kemo {

std::optional<std::uint32_t> parse_dotted_ipv4(std::string_view text) {
    if (text.empty() || text.size() > 15) return std::nullopt;
    std::string copy(text);
    in_addr address{};
    if (inet_pton(AF_INET, copy.c_str(), &address) != 1) return std::nullopt;
    return ntohl(address.s_addr);
}

std::string format_ipv4(std::uint32_t address) {
    in_addr a{};
    a.s_addr = htonl(address);
    char text[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

#if defined(__SANITIZE_THREAD__)
#define KEMO_BLOCKING_LOOKUPS 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KEMO_BLOCKING_LOOKUPS 1
#endif
#endif

#ifndef KEMO_BLOCKING_LOOKUPS
namespace {

// One asynchronous look-up: the request and everything it points at stay together,
// because the resolver may still write to them after the caller has given up.
struct Lookup {
    std::string host;
    addrinfo hints{};
    gaicb request{};
};

// Look-ups given up while the resolver was still working on them. They are freed
// once the resolver is done with them (checked at every new look-up).
std::mutex g_abandoned_mutex;
std::vector<std::unique_ptr<Lookup>> g_abandoned;

void release_result(Lookup& lookup) {
    if (lookup.request.ar_result != nullptr) {
        freeaddrinfo(lookup.request.ar_result);
        lookup.request.ar_result = nullptr;
    }
}

void free_finished_lookups() {
    std::lock_guard lock(g_abandoned_mutex);
    std::erase_if(g_abandoned, [](std::unique_ptr<Lookup>& lookup) {
        if (gai_error(&lookup->request) == EAI_INPROGRESS) return false;
        release_result(*lookup);
        return true;
    });
}

void abandon(std::unique_ptr<Lookup> lookup) {
    std::lock_guard lock(g_abandoned_mutex);
    g_abandoned.push_back(std::move(lookup));
}

}  // namespace
#endif

std::optional<std::uint32_t> resolve_ipv4(const std::string& host,
                                          std::chrono::milliseconds timeout,
                                          const CancelCheck& cancelled) {
    if (auto dotted = parse_dotted_ipv4(host)) return dotted;
    if (host.empty()) return std::nullopt;
#ifdef KEMO_BLOCKING_LOOKUPS
    // ThreadSanitizer cannot follow the resolver's own threads (glibc starts them without
    // the calls it watches) and crashes in them; builds under it look names up directly.
    (void)timeout;
    if (cancelled && cancelled()) return std::nullopt;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0 || result == nullptr) {
        return std::nullopt;
    }
    const std::uint32_t found =
        ntohl(reinterpret_cast<const sockaddr_in*>(result->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(result);
    return found;
#else
    free_finished_lookups();

    auto lookup = std::make_unique<Lookup>();
    lookup->host = host;
    lookup->hints.ai_family = AF_INET;
    lookup->hints.ai_socktype = SOCK_STREAM;
    lookup->request.ar_name = lookup->host.c_str();
    lookup->request.ar_request = &lookup->hints;
    gaicb* list[1] = {&lookup->request};
    if (getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr) != 0) return std::nullopt;

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    // Short slices, so that a caller who gives up is let go at once.
    constexpr auto kSlice = std::chrono::milliseconds(50);
    while (gai_error(&lookup->request) == EAI_INPROGRESS) {
        const auto now = Clock::now();
        if (now >= deadline || (cancelled && cancelled())) {
            gai_cancel(&lookup->request);
            if (gai_error(&lookup->request) == EAI_INPROGRESS) {
                abandon(std::move(lookup));
                return std::nullopt;
            }
            break;
        }
        const auto wait = std::min<Clock::duration>(kSlice, deadline - now);
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
        timespec slice{static_cast<time_t>(ns / 1'000'000'000),
                       static_cast<long>(ns % 1'000'000'000)};
        gai_suspend(list, 1, &slice);
    }
    std::optional<std::uint32_t> address;
    const addrinfo* result = lookup->request.ar_result;
    if (gai_error(&lookup->request) == 0 && result != nullptr && result->ai_addr != nullptr) {
        address = ntohl(reinterpret_cast<const sockaddr_in*>(result->ai_addr)->sin_addr.s_addr);
    }
    release_result(*lookup);
    return address;
#endif
}

HostResolver system_resolver() {
    return [](const std::string& host, const CancelCheck& cancelled) {
        return resolve_ipv4(host, kLookupTimeout, cancelled);
    };
}

bool is_private_ranked(std::uint32_t address) {
    return (address >> 24) == 10 || (address >> 20) == ((172u << 4) | 1u);
}

std::string local_host_address() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return std::string();
    auto address = resolve_ipv4(name);
    return address ? format_ipv4(*address) : std::string();
}

}  // namespace kemo
