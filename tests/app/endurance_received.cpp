/*
 * Collects the GlobalIDs of live notices and history rows on the dispatch thread and checks a list
 * of sent ones against them. The mutex guards the id set, the counters are atomic; wait_quiet
 * comes before compare, or rows still on their way count as missing.
 */
#include "endurance_received.h"

#include <QElapsedTimer>

#include "clientcomm/response.h"
#include "clientcomm/sotp_vocabulary.h"
#include "window_fixture.h"

namespace kemo::endurance {

void Received::on_message(const IResponse& m) {
    const std::int32_t s = m.get_sign();
    if (s != sign::kLiveNotice && s != sign::kHistoryRow) return;
    {
        std::lock_guard lock(mutex_);
        ids_.insert(m.get_int("GlobalID"));
    }
    ++(s == sign::kLiveNotice ? live_ : history_);
    // Counts repeats too, which the id set swallows, so a row received twice also restarts the
    // quiet time.
    ++arrivals_;
}

void Received::wait_quiet(int quiet_ms, int max_ms) {
    QElapsedTimer total, quiet;
    total.start();
    quiet.start();
    std::size_t last = arrivals_.load();
    wait_until(
        [&] {
            const std::size_t now = arrivals_.load();
            if (now != last) {
                last = now;
                quiet.restart();
            }
            return quiet.elapsed() >= quiet_ms;
        },
        max_ms);
}

Comparison Received::compare(const Json::Value& sent) {
    Comparison c;
    std::lock_guard lock(mutex_);
    for (const Json::Value& id : sent) {
        ++c.sent;
        if (ids_.count(id.asInt()) != 0) continue;
        if (c.missing++ == 0) c.first_missing = id.asInt();
    }
    return c;
}

}  // namespace kemo::endurance
