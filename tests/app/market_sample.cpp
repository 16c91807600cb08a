/*
 * Fills a store with made-up notices hour by hour from a fixed-seed generator, handing them over
 * one day at a time. Each draw depends on those before it, so adding, dropping or reordering a
 * next() call changes the rest of the sample.
 */
#include "market_sample.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kemo {

int fill_market_sample(MarketStore& store, const std::string& city, MarketHour current,
                       int history_hours) {
    static const std::array<const char*, 12> kOthers = {"上海", "南京", "宁波", "温州",
                                                        "合肥", "苏州", "无锡", "福州",
                                                        "武汉", "长沙", "郑州", "广州"};
    const MarketHour first = current - 30 * kHoursPerDay;
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) & 0x7fff);
    };
    std::int32_t id = 500000000;
    int written = 0;
    std::vector<CountedNotice> batch;
    for (MarketHour hour = first; hour <= current; ++hour) {
        const int of_day = int(hour % kHoursPerDay);
        // Quiet at night, busy in the morning and afternoon.
        const int base = (of_day >= 7 && of_day <= 19) ? 40 : 8;
        // 40 to 60 notices by day, 8 to 12 at night.
        const int count = base + next() % (base / 2 + 1);
        // With 3 these are the hours current - 24 to current - 22; with 0 the range is empty and
        // every notice is live.
        const bool from_history =
            hour >= current - kHoursPerDay && hour < current - kHoursPerDay + history_hours;
        for (int i = 0; i < count; ++i) {
            CountedNotice n;
            n.global_id = ++id;
            n.user_id = 1000 + next() % 500;
            // By day more cargo; at night the trucks wait.
            const int roll = next() % 10;
            // By day rolls 0 to 5 give type 1, 6 to 8 type 2 and 9 type 5; at night 0 to 2, 3 to 8
            // and 9.
            n.type_id = roll < (of_day >= 7 && of_day <= 19 ? 6 : 3) ? 1 : (roll == 9 ? 5 : 2);
            n.hour = hour;
            // The factor is odd, so different ids keep different digests modulo 2^64.
            n.digest = 0x9e3779b97f4a7c15ull * std::uint64_t(id);
            n.origin = from_history ? NoticeOrigin::history : NoticeOrigin::live;
            const char* other = kOthers[std::size_t(next()) % kOthers.size()];
            // Two in three depart from the city; the others arrive in it.
            if (next() % 3 != 0) {
                n.from_city = city;
                n.to_city = other;
            } else {
                n.from_city = other;
                n.to_city = city;
            }
            batch.push_back(std::move(n));
        }
        // `current` may fall in the middle of a day, whose batch would otherwise stay unwritten.
        if (of_day == kHoursPerDay - 1 || hour == current) {
            written += store.add(batch, current);
            batch.clear();
        }
    }
    return written;
}

}  // namespace kemo
