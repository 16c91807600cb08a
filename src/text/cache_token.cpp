/*
 * Builds a 24-character token from a seed and a tick count, with cache_token_now supplying both
 * from the system's clocks.
 */
#include "text/cache_token.h"

#include <time.h>

#include <cstdio>

namespace kemo {

std::string cache_token(std::uint32_t seed, std::uint32_t tick_ms) {
    std::uint32_t state = seed;
    unsigned numbers[4];
    for (unsigned& number : numbers) {
        // The arithmetic is unsigned, so it wraps at 32 bits. Seed 0 gives state 2531011, whose
        // bits 16 to 30 are 38, printed as 0026.
        state = state * 214013u + 2531011u;
        number = (state >> 16) & 0x7FFFu;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%04X%04X%04X%04X%08X", numbers[0], numbers[1], numbers[2],
                  numbers[3], static_cast<unsigned>(tick_ms));
    return text;
}

std::string cache_token_now() {
    return cache_token(static_cast<std::uint32_t>(::time(nullptr)), boot_tick_ms());
}

std::uint32_t boot_tick_ms() {
    timespec now{};
    if (::clock_gettime(CLOCK_BOOTTIME, &now) != 0) ::clock_gettime(CLOCK_MONOTONIC, &now);
    const auto ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                    static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    // Keeps the low 32 bits, so the count restarts after about 49.7 days.
    return static_cast<std::uint32_t>(ms);
}

}  // namespace kemo
