#include "market/recent_keys.h"

#include <algorithm>
#include <bit>

namespace kemo {
namespace {

// Keys are hashes, but GlobalIDs are small sequential numbers: spread them first.
std::uint64_t spread(std::uint64_t key) {
    key ^= key >> 33;
    key *= 0xFF51AFD7ED558CCDull;
    key ^= key >> 33;
    return key;
}

}  // namespace

RecentKeys::RecentKeys(std::size_t limit)
    : limit_(std::max<std::size_t>(limit, 1)),
      mask_(std::bit_ceil(2 * limit_) - 1),
      slots_(mask_ + 1, 0) {}

bool RecentKeys::contains(std::uint64_t key) const {
    if (key == 0) return has_zero_;
    for (std::size_t i = spread(key) & mask_;; i = (i + 1) & mask_) {
        if (slots_[i] == key) return true;
        if (slots_[i] == 0) return false;
    }
}

void RecentKeys::insert(std::uint64_t key) {
    if (size_ >= limit_) clear();
    ++size_;
    if (key == 0) {
        has_zero_ = true;
        return;
    }
    std::size_t i = spread(key) & mask_;
    while (slots_[i] != 0 && slots_[i] != key) i = (i + 1) & mask_;
    slots_[i] = key;
}

void RecentKeys::clear() {
    std::fill(slots_.begin(), slots_.end(), 0);
    has_zero_ = false;
    size_ = 0;
}

}  // namespace kemo
