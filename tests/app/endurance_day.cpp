#include "endurance_day.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace kemo::endurance {

namespace {

constexpr double kFullDaySeconds = 1800;

int scaled(int full, int seconds, int least) {
    return std::max(least, static_cast<int>(std::lround(full * seconds / kFullDaySeconds)));
}

}  // namespace

int DayPlan::count(ActionKind kind) const {
    return static_cast<int>(std::count_if(actions.begin(), actions.end(),
                                          [&](const Action& a) { return a.kind == kind; }));
}

DayPlan plan_day(int seconds, std::uint32_t seed) {
    std::mt19937 random(seed);
    const double busy_ms = seconds * 1000.0 * 0.85;
    // `n` moments, one at random in the middle half of each of `n` equal slots of the busy part
    // (two of a kind are half a slot apart at least: the quick search wants five seconds).
    auto moments = [&](int n) {
        std::vector<std::int64_t> at;
        const double slot = busy_ms / n;
        std::uniform_real_distribution<double> within(0.25, 0.75);
        for (int i = 0; i < n; ++i)
            at.push_back(static_cast<std::int64_t>(slot * (i + within(random))));
        return at;
    };
    DayPlan plan;
    plan.notices = std::max<std::int64_t>(3000, std::llround(200000 * seconds / kFullDaySeconds));
    const struct {
        ActionKind kind;
        int full;
    } kinds[] = {{ActionKind::Drop, 50}, {ActionKind::Search, 20}, {ActionKind::Publish, 20},
                 {ActionKind::City, 20}, {ActionKind::Type, 20},   {ActionKind::Window, 10}};
    for (const auto& k : kinds) {
        int i = 0;
        for (std::int64_t at :
             moments(scaled(k.full, seconds, k.kind == ActionKind::Drop ? 6 : 3))) {
            const bool in_wave = k.kind == ActionKind::Drop && i++ % 2 == 1;
            plan.actions.push_back({at, in_wave ? ActionKind::DropInWave : k.kind});
        }
    }
    std::stable_sort(plan.actions.begin(), plan.actions.end(),
                     [](const Action& a, const Action& b) { return a.at_ms < b.at_ms; });
    // A wave every twenty seconds or so, each at its own rate up to 1,000 a second.
    const int waves = std::max(3, seconds / 20);
    std::uniform_int_distribution<int> rate(300, 1000);
    std::int64_t left = plan.notices;
    const double slot = busy_ms / waves;
    for (int i = 0; i < waves; ++i) {
        const std::int64_t count = left / (waves - i);
        left -= count;
        plan.waves.push_back({static_cast<std::int64_t>(slot * i), count, rate(random)});
    }
    return plan;
}

}  // namespace kemo::endurance
