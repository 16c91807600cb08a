/*
 * Encodes and decodes the probe and its answer: each make function stores a 32-bit tick in
 * little-endian order, and the matching reader gives it back only from a datagram that passes its
 * checks.
 */
#include "probe_datagram.h"

namespace kemo {
namespace {

void put_le32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The cast through unsigned char keeps a byte such as 0x80 from being sign-extended over the
// higher bytes. The caller makes sure that `at + 3` lies inside `bytes`.
std::uint32_t get_le32(std::string_view bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= std::uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
    return v;
}

}  // namespace

std::array<std::uint8_t, kProbeSize> make_probe(std::uint32_t tick) {
    std::array<std::uint8_t, kProbeSize> probe{0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x04};
    put_le32(probe.data() + 7, tick);
    probe[11] = 0x03;
    return probe;
}

std::optional<std::uint32_t> probe_tick(std::string_view datagram) {
    // The size is tested first, so byte 11 exists when it is read. The explicit 7 keeps the
    // literal from ending at its first zero byte.
    if (datagram.size() != kProbeSize ||
        datagram.substr(0, 7) != std::string_view("\x02\x00\x01\x00\x00\x00\x04", 7) ||
        datagram[11] != '\x03') {
        return std::nullopt;
    }
    return get_le32(datagram, 7);
}

std::array<std::uint8_t, kProbeAnswerSize> make_probe_answer(std::uint32_t tick) {
    // The same start as a frame announcing 6 bytes; the client reads only the tick.
    std::array<std::uint8_t, kProbeAnswerSize> answer{0x02, 0x00, 0x01, 0x06, 0x00,
                                                      0x00, 0x00, 0x00, 0x00};
    put_le32(answer.data() + 9, tick);
    answer[13] = 0x03;
    return answer;
}

std::optional<std::uint32_t> probe_answer_tick(std::string_view datagram) {
    if (datagram.size() != kProbeAnswerSize) return std::nullopt;
    return get_le32(datagram, 9);
}

}  // namespace kemo
