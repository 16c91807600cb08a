/*
 * Folds a text into 64 bits and chains several texts by passing each result on as the seed of the
 * next.
 */
#include "market/notice_digest.h"

#include <cstring>

#include "info/information_record.h"

namespace kemo {
namespace {

// Changing this or a constant in mix changes the digests, so notices digested earlier would no
// longer match.
constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;

constexpr std::uint64_t mix(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

}  // namespace

std::uint64_t text_digest(std::string_view text, std::uint64_t seed) {
    // Eight bytes a step keeps a 300-byte message well under 100 ns.
    std::uint64_t h = seed ^ (text.size() * kMultiplier);
    std::size_t pos = 0;
    for (; pos + 8 <= text.size(); pos += 8) {
        std::uint64_t word;
        // Copying allows a word to start at an unaligned address.
        std::memcpy(&word, text.data() + pos, 8);
        h = (h ^ mix(word)) * kMultiplier;
        h = (h << 29) | (h >> 35);
    }
    std::uint64_t tail = 0;
    for (std::size_t i = 0; pos + i < text.size(); ++i) {
        tail |= std::uint64_t(static_cast<unsigned char>(text[pos + i])) << (8 * i);
    }
    return mix(h ^ mix(tail ^ kMultiplier));
}

std::uint64_t notice_digest(const InformationRecord& r) {
    std::uint64_t h = mix(static_cast<std::uint32_t>(r.TypeID) + kMultiplier);
    // Each text's length enters its digest, so "ab" then "c" is folded differently from "a" then
    // "bc".
    h = text_digest(r.FromCity, h);
    h = text_digest(r.ToCity, h);
    return text_digest(r.Message, h);
}

}  // namespace kemo
