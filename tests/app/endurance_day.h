#pragma once
// The plan of a compressed trading day: when each action comes and the waves of notices,
// scaled from the full day of thirty minutes to the seconds a run has.
#include <cstdint>
#include <vector>

namespace kemo::endurance {

// DropInWave: a dropped connection at the first moment a wave runs from its own on.
enum class ActionKind { Drop, DropInWave, Search, Publish, City, Type, Window };

struct Action {
    std::int64_t at_ms = 0;
    ActionKind kind = ActionKind::Drop;
};

// Generated notices into the three cities: `count` at `rate` a second, from `at_ms` on.
struct Wave {
    std::int64_t at_ms = 0;
    std::int64_t count = 0;
    int rate = 0;
};

struct DayPlan {
    std::int64_t notices = 0;
    std::vector<Action> actions;  // by time
    std::vector<Wave> waves;      // by time
    // How many actions of `kind` the plan holds.
    int count(ActionKind kind) const;
};

// The full day (1,800 seconds): 200,000 notices at up to 1,000 a second, 50 dropped
// connections (half of them while a wave runs), 20 searches, 20 publications, 20 city
// changes, 20 type changes, 10 windows; a shorter day has proportionally fewer, but at
// least three of each kind (six drops). Every action and wave falls in its own slot of the
// first 85 % of the day, at a random moment of its middle half.
DayPlan plan_day(int seconds, std::uint32_t seed);

}  // namespace kemo::endurance
