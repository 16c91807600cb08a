#include "net_address.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

std::optional<std::uint32_t> resolve_ipv4(const std::string& host) {
    if (auto dotted = parse_dotted_ipv4(host)) return dotted;
    if (host.empty()) return std::nullopt;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0 || !result) return std::nullopt;
    std::uint32_t address = ntohl(reinterpret_cast<sockaddr_in*>(result->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(result);
    return address;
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
