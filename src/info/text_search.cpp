/*
 * Finds a byte string by jumping with memchr between occurrences of the needle's last byte and
 * comparing the bytes before each.
 */
#include "info/text_search.h"

#include <cstring>

namespace kemo {

std::size_t find_text(std::string_view text, std::string_view needle) noexcept {
    const std::size_t n = needle.size();
    if (n == 0) return 0;
    if (n > text.size()) return std::string_view::npos;
    const char last = needle.back();
    // Candidate ends in increasing order, so the first match is the leftmost one.
    for (std::size_t end = n - 1; end < text.size(); ++end) {
        const void* hit = std::memchr(text.data() + end, last, text.size() - end);
        if (hit == nullptr) break;
        end = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
        // `end` is at least n - 1, so this cannot drop below zero: n = 3 and a hit at 5 give 3.
        const std::size_t start = end + 1 - n;
        if (std::memcmp(text.data() + start, needle.data(), n - 1) == 0) return start;
    }
    return std::string_view::npos;
}

}  // namespace kemo
