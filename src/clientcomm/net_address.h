#pragma once
// IPv4 address helpers for server selection.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kemo {

// Asked while a look-up waits: true when the caller gives up (the client is stopping).
using CancelCheck = std::function<bool()>;

// How long one host-name look-up may take. The system's resolver retries for much
// longer when its name server does not answer; nothing here waits for that.
inline constexpr std::chrono::milliseconds kLookupTimeout{2000};

// The address when `text` is a dotted IPv4 address ("10.1.2.3"), nothing otherwise.
std::optional<std::uint32_t> parse_dotted_ipv4(std::string_view text);
std::string format_ipv4(std::uint32_t address);  // host byte order in, dotted text out

// The first IPv4 address of a host name, or of a dotted address as it is. A look-up
// that takes longer than `timeout`, or that `cancelled` gives up, finds nothing; the
// caller never waits longer than that.
std::optional<std::uint32_t> resolve_ipv4(const std::string& host,
                                          std::chrono::milliseconds timeout = kLookupTimeout,
                                          const CancelCheck& cancelled = {});

// A look-up function; tests replace the system's resolver with their own.
using HostResolver = std::function<std::optional<std::uint32_t>(const std::string& host,
                                                                const CancelCheck& cancelled)>;
// resolve_ipv4 with kLookupTimeout.
HostResolver system_resolver();

// 10.0.0.0/8 and 172.16.0.0/12: servers on a private network are ranked first.
bool is_private_ranked(std::uint32_t address);
// The first IPv4 address of this computer's host name; empty when the lookup fails.
std::string local_host_address();

}  // namespace kemo
