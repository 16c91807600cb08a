#pragma once
// The millisecond tick count the protocol stamps probes with and the re-publish
// timer measures by: 32 bits that wrap, like a milliseconds-since-boot counter.

#include <cstdint>

namespace kemo {

class TickClock {
  public:
    virtual ~TickClock() = default;
    virtual std::uint32_t now_ms() const = 0;
};

// Milliseconds of the monotonic clock, truncated to 32 bits.
class SteadyTickClock final : public TickClock {
  public:
    std::uint32_t now_ms() const override;
};

}  // namespace kemo
