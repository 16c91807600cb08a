#pragma once
// The cache-defeating token that the web back end's addresses end in ("s=" of the side
// services and the update check, "KEMO_RANDOM" of browser-window addresses): four
// pseudo-random numbers as four upper-case hexadecimal digits each, then the tick count
// as eight, 24 characters in all.

#include <cstdint>
#include <string>

namespace kemo {

// The token for a generator seeded with `seed` and the tick count `tick_ms`. The
// generator is the classic 15-bit linear congruential one (state * 214013 + 2531011,
// bits 16..30), so every number fits in four digits.
std::string cache_token(std::uint32_t seed, std::uint32_t tick_ms);

// The token of this moment: seeded with the current time in seconds, with the tick count
// of boot_tick_ms(). Two tokens of the same second differ in their tick count.
std::string cache_token_now();

// Milliseconds since the system started (suspended time included), truncated to 32 bits
// so that it wraps like a millisecond tick counter.
std::uint32_t boot_tick_ms();

}  // namespace kemo
