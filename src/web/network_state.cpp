/*
 * Decides whether the computer is offline by reading kernel text files, without sending anything.
 * An interface that is up settles the answer at once; only when there is none are the IPv4 and
 * then the IPv6 routing tables searched for a usable default route. Each question opens its files
 * anew and nothing is cached, so the answer follows the network as it changes. A separate check
 * recognises loopback hosts from their text alone.
 */
#include "web/network_state.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace kemo {
namespace {

constexpr unsigned long kRouteUp = 0x0001;      // RTF_UP
constexpr unsigned long kRouteReject = 0x0200;  // RTF_REJECT: an unreachable route

// A file that cannot be opened gives an empty string, just like an empty file; the callers choose
// what that means.
std::string first_line(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// Succeeds only when the whole text is a number: "0x1003" and "0003" pass, while "12zz" stops
// after two characters and is refused. Empty text makes std::stoul throw, which also ends in
// false.
bool parse_hex(const std::string& text, unsigned long& value) {
    try {
        std::size_t used = 0;
        value = std::stoul(text, &used, 16);
        return used == text.size();
    } catch (const std::exception&) {
        return false;
    }
}

bool ipv4_default_route(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);  // the column names
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string iface, destination, gateway, flags, refcnt, use, metric, mask;
        if (!(fields >> iface >> destination >> gateway >> flags >> refcnt >> use >> metric >>
              mask)) {
            continue;
        }
        unsigned long bits = 0;
        if (iface != "lo" && destination == "00000000" && mask == "00000000" &&
            parse_hex(flags, bits) && (bits & kRouteUp) && !(bits & kRouteReject)) {
            return true;
        }
    }
    return false;
}

bool ipv6_default_route(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    // Unlike the IPv4 table, this one has no line of column names: its first line is already a
    // route.
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string destination, prefix, source, source_prefix, next_hop, metric, refcnt, use,
            flags, iface;
        if (!(fields >> destination >> prefix >> source >> source_prefix >> next_hop >> metric >>
              refcnt >> use >> flags >> iface)) {
            continue;
        }
        unsigned long bits = 0;
        if (iface != "lo" && destination == std::string(32, '0') && prefix == "00" &&
            parse_hex(flags, bits) && (bits & kRouteUp) && !(bits & kRouteReject)) {
            return true;
        }
    }
    return false;
}

}  // namespace

SystemNetworkState::SystemNetworkState(std::filesystem::path sys_class_net,
                                       std::filesystem::path proc_net)
    : sys_class_net_(std::move(sys_class_net)), proc_net_(std::move(proc_net)) {}

bool SystemNetworkState::offline() const { return !interface_up() && !default_route(); }

bool SystemNetworkState::interface_up() const {
    std::error_code ec;
    std::filesystem::directory_iterator it(sys_class_net_, ec);
    if (ec) return true;
    for (const auto& entry : it) {
        unsigned long flags = 0;
        if (!parse_hex(first_line(entry.path() / "flags"), flags)) continue;
        // Flags 0x1003 hold the up bit (0x1) without the loopback bit (0x8) and go on; 0x9, up and
        // loopback, is skipped.
        if (!(flags & IFF_UP) || (flags & IFF_LOOPBACK)) continue;
        // "unknown" is what drivers without link detection (tunnels, some virtual
        // devices) report while they carry traffic.
        const std::string state = first_line(entry.path() / "operstate");
        if (state == "up" || state == "unknown" || state.empty()) return true;
    }
    return false;
}

bool SystemNetworkState::default_route() const {
    return ipv4_default_route(proc_net_ / "route") || ipv6_default_route(proc_net_ / "ipv6_route");
}

bool is_loopback_host(std::string_view host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    std::string name;
    for (char c : host) name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A full domain name may end in a dot, so "localhost." has to match like "localhost".
    if (name.ends_with(".")) name.pop_back();
    if (name == "localhost" || name.ends_with(".localhost")) return true;
    in_addr v4{};
    if (::inet_pton(AF_INET, name.c_str(), &v4) == 1) {
        return (ntohl(v4.s_addr) >> 24) == 127;
    }
    in6_addr v6{};
    if (::inet_pton(AF_INET6, name.c_str(), &v6) == 1) {
        if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
        return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
    }
    return false;
}

}  // namespace kemo
