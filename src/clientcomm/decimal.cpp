/*
 * Reads numbers from the start of a text, ignoring whatever follows them. Both parsers skip white
 * space and take the sign off themselves, then apply it to the magnitude at the end, so failures
 * and range limits are handled on unsigned values.
 */
#include "decimal.h"

#include <charconv>
#include <limits>

namespace kemo {
namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view skip_space(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && is_space(text[i])) ++i;
    return text.substr(i);
}

}  // namespace

std::int32_t parse_int32(std::string_view text) {
    text = skip_space(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // This is 2147483648, the magnitude of the smallest int32: with a minus sign it is exact,
    // without one it clamps to 2147483647.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        // Growth stops once the limit is passed, so the 64-bit value cannot overflow: 99999999999
        // stays at 9999999999 and is then clamped.
        if (magnitude <= kLimit) magnitude = magnitude * 10 + (c - '0');
    }
    if (negative) {
        return magnitude >= kLimit ? std::numeric_limits<std::int32_t>::min()
                                   : static_cast<std::int32_t>(-magnitude);
    }
    return magnitude >= kLimit ? std::numeric_limits<std::int32_t>::max()
                               : static_cast<std::int32_t>(magnitude);
}

double parse_double(std::string_view text) {
    text = skip_space(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
        // from_chars accepts a minus sign itself, so without this check "--5" would read as 5.
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) return 0.0;
    }
    double value = 0.0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) {
        // from_chars leaves the value alone on overflow; strtod would give +-HUGE_VAL
        // or 0, so follow the magnitude it would have had.
        value = std::numeric_limits<double>::infinity();
        // A negative exponent means underflow: "1e-400" gives 0, while "1e400" keeps infinity.
        for (const char* p = text.data(); p < end; ++p) {
            if (*p == 'e' || *p == 'E') {
                if (p + 1 < end && p[1] == '-') value = 0.0;
                break;
            }
        }
    } else if (error != std::errc()) {
        return 0.0;
    }
    return negative ? -value : value;
}

}  // namespace kemo
