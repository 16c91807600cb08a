#pragma once
// A 64-bit digest of a notice's text and places, stable across runs and builds, so that
// the same message published again by the same user is recognised also after a
// restart. Not a cryptographic hash: it only tells re-publications apart.

#include <cstdint>
#include <string_view>

namespace kemo {

struct InformationRecord;

std::uint64_t text_digest(std::string_view text, std::uint64_t seed = 0);

// Over TypeID, FromCity, ToCity and Message: the same message to the same places.
std::uint64_t notice_digest(const InformationRecord& record);

}  // namespace kemo
