/*
 * Makes the administration token and decides whether a request may act. The default constructor
 * draws the token; allows() first compares the given token with it and then, if the request names
 * an origin, matches that against the server's own names and port.
 */
#include "admin_guard.h"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

namespace kemo {
namespace {

std::string random_token() {
    unsigned char bytes[16];
    std::size_t have = 0;
    while (have < sizeof bytes) {
        // getrandom may return fewer bytes than asked or be interrupted by a signal, hence the
        // loop.
        const ssize_t got = ::getrandom(bytes + have, sizeof bytes - have, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("no randomness for the administration token");
        }
        have += std::size_t(got);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    for (unsigned char b : bytes) {
        // The byte 0xa7 becomes "a7".
        token += kHex[b >> 4];
        token += kHex[b & 15];
    }
    return token;
}

// Compares without stopping at the first difference, so the time taken tells nothing.
bool same_secret(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) difference |= (a[i] ^ b[i]);
    return difference == 0;
}

// The server's own pages: loopback under any of its names, on this port.
bool own_origin(std::string_view origin, std::uint16_t port) {
    const std::string suffix = ":" + std::to_string(port);
    for (const char* host : {"http://127.0.0.1", "http://localhost", "http://[::1]"}) {
        if (origin == std::string(host) + suffix) return true;
    }
    return false;
}

}  // namespace

AdminGuard::AdminGuard() : token_(random_token()) {}

bool AdminGuard::allows(std::string_view given, std::optional<std::string_view> origin,
                        std::uint16_t port) const {
    // An empty token admits nobody; without this test an empty given token would equal it.
    if (token_.empty() || !same_secret(given, token_)) return false;
    return !origin || own_origin(*origin, port);
}

}  // namespace kemo
