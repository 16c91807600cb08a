/*
 * Reads the monotonic clock as milliseconds that wrap after 2^32, about 49.7 days.
 */
#include "tick_clock.h"

#include <chrono>

namespace kemo {

std::uint32_t SteadyTickClock::now_ms() const {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace kemo
