#pragma once
// UDP probe datagrams: the client stamps a probe with its tick count, the server
// echoes the stamp, and the difference ranks the servers.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kemo {

constexpr std::size_t kProbeSize = 12;
constexpr std::size_t kProbeAnswerSize = 14;

// 02 00 01 00 00 00 04, the tick count (32-bit little-endian), 03.
std::array<std::uint8_t, kProbeSize> make_probe(std::uint32_t tick);
// The tick a probe carries, for the server side: nothing unless it is a whole probe.
std::optional<std::uint32_t> probe_tick(std::string_view datagram);
// The 14-byte answer echoing a tick at bytes 9 to 12.
std::array<std::uint8_t, kProbeAnswerSize> make_probe_answer(std::uint32_t tick);
// The echoed tick of an answer; nothing unless the datagram is exactly 14 bytes.
std::optional<std::uint32_t> probe_answer_tick(std::string_view datagram);

}  // namespace kemo
