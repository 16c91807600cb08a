#include "market/recent_keys.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <new>

namespace kemo {
namespace {

// Keys are hashes, but GlobalIDs are small sequential numbers: spread them first.
std::uint64_t spread(std::uint64_t key) {
    key ^= key >> 33;
    key *= 0xFF51AFD7ED558CCDull;
    key ^= key >> 33;
    return key;
}

std::uint64_t* zeroed_slots(std::size_t count) {
    void* slots = std::calloc(count, sizeof(std::uint64_t));
    if (slots == nullptr) throw std::bad_alloc();
    return static_cast<std::uint64_t*>(slots);
}

}  // namespace

void RecentKeys::Free::operator()(std::uint64_t* slots) const { std::free(slots); }

RecentKeys::RecentKeys(std::size_t limit)
    : limit_(std::max<std::size_t>(limit, 1)),
      mask_(std::bit_ceil(2 * limit_) - 1),
      slots_(zeroed_slots(mask_ + 1)) {}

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
    // A fresh table rather than writing zeros over the old one: its pages go back until
    // keys need them again.
    slots_.reset();
    slots_.reset(zeroed_slots(mask_ + 1));
    has_zero_ = false;
    size_ = 0;
}

}  // namespace kemo
