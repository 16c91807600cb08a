#pragma once
// The keys of notices counted lately, for the counting step: a flat table of 64-bit keys
// probed in place, so a look-up or insertion costs one or two cache lines and no
// allocation. When it holds `limit` keys it forgets them all and starts over (the market
// file's own record decides for good).

#include <cstddef>
#include <cstdint>
#include <memory>

namespace kemo {

class RecentKeys {
  public:
    // Room for `limit` keys at most half the table.
    explicit RecentKeys(std::size_t limit);

    bool contains(std::uint64_t key) const;
    // Adds a key (not checked for presence); forgets everything first when full.
    void insert(std::uint64_t key);
    std::size_t size() const { return size_; }
    void clear();

  private:
    std::size_t limit_;
    std::size_t mask_;
    // 0 marks an empty slot. Zeroed pages from the allocator (a table this size is mapped
    // on its own), so the memory of the table becomes resident as keys arrive, not at once.
    struct Free {
        void operator()(std::uint64_t* slots) const;
    };
    std::unique_ptr<std::uint64_t[], Free> slots_;
    bool has_zero_ = false;  // the key 0 is kept beside the table
    std::size_t size_ = 0;
};

}  // namespace kemo
