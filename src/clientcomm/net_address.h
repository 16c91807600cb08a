#pragma once
// IPv4 address helpers for server selection.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kemo {

// The address when `text` is a dotted IPv4 address ("10.1.2.3"), nothing otherwise.
std::optional<std::uint32_t> parse_dotted_ipv4(std::string_view text);
std::string format_ipv4(std::uint32_t address);  // host byte order in, dotted text out
// The first IPv4 address of a host name, or of a dotted address as it is.
std::optional<std::uint32_t> resolve_ipv4(const std::string& host);
// 10.0.0.0/8 and 172.16.0.0/12: servers on a private network are ranked first.
bool is_private_ranked(std::uint32_t address);
// The first IPv4 address of this computer's host name; empty when the lookup fails.
std::string local_host_address();

}  // namespace kemo
