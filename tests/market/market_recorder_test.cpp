// The writer thread: batches are written by size or by time, off the counting thread,
// and counting from several threads at once counts each notice once.
#include "market/market_recorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "market_fixture.h"

namespace kemo {
namespace {

using namespace std::chrono_literals;
using test::kNow;
using test::notice;

// Polls every 5 ms and returns as soon as the condition holds. The 20 s limit only decides when a
// failure is reported, so a slow machine makes the test longer, not wrong.
bool eventually(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

int cargo_now(MarketStore& store) { return store.totals("杭州", kNow - 24, kNow).cargo; }

// Each row puts one trigger out of reach: with an interval of an hour only the 50th notice can
// wake the writer, and with a batch of a million only the 20 ms can.
TEST(MarketRecorder, TheWriterWritesAFullBatchOrAfterTheInterval) {
    struct Case {
        const char* name;
        std::chrono::milliseconds interval;
        std::size_t batch;
        int notices;
    } const cases[] = {
        {"a full batch wakes the writer", std::chrono::hours(1), 50, 50},
        {"the interval wakes the writer", 20ms, 1'000'000, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarketRecorderOptions options;
        options.flush_interval = c.interval;
        options.flush_batch = c.batch;
        test::MarketFixture market({}, options);
        for (int i = 1; i <= c.notices; ++i) {
            EXPECT_EQ(market.recorder().count(notice(i, 1, "杭州", "上海"), NoticeOrigin::live),
                      MarketCounter::Result::taken);
        }
        EXPECT_TRUE(eventually([&] { return cargo_now(market.store()) == c.notices; }));
        // Notices leave the queue before their figures can be read, so this needs no wait of its
        // own.
        EXPECT_EQ(market.recorder().counter().pending(), 0u);
    }
}

TEST(MarketRecorder, WhatWaitsIsWrittenWhenTheRecorderGoes) {
    test::MarketFixture market;
    for (int i = 1; i <= 3; ++i)
        market.recorder().count(notice(i, 1, "杭州", "上海"), NoticeOrigin::live);
    // Nothing has been flushed yet, which shows that the 3 found below come from closing the
    // recorder.
    EXPECT_EQ(cargo_now(market.store()), 0);
    market.reopen();
    EXPECT_EQ(cargo_now(market.store()), 3);
}

TEST(MarketRecorder, CountsFromSeveralThreadsOnce) {
    MarketRecorderOptions options;
    options.flush_interval = 2ms;
    options.flush_batch = 100;
    test::MarketFixture market({}, options);
    constexpr int kThreads = 4;
    constexpr int kDistinct = 3000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&market, t] {
            // Every thread sees every notice, in its own order.
            for (int i = 0; i < kDistinct; ++i) {
                // 7 and 3000 share no factor, so i * 7 reaches each id exactly once; t * 1013 only
                // shifts the start. Thread 0 begins with id 1, thread 1 with 1014, thread 2 with
                // 2027 and thread 3 with 40.
                const int id = 1 + (i * 7 + t * 1013) % kDistinct;
                // Type and origin depend on the id alone, so it does not matter which thread gets
                // a notice in first. The 1000 multiples of 3 are the trucks.
                market.recorder().count(notice(id, id % 3 == 0 ? 2 : 1, "杭州", "上海"),
                                        id % 2 ? NoticeOrigin::live : NoticeOrigin::history);
            }
        });
    }
    for (std::thread& t : threads) t.join();
    // Writes what the timed passes left waiting; before the joins, threads could still be adding
    // notices.
    market.recorder().flush();
    const MarketCounts totals = market.store().totals("杭州", kNow - 24, kNow);
    EXPECT_EQ(totals.all, kDistinct);
    EXPECT_EQ(totals.trucks, kDistinct / 3);
    EXPECT_EQ(market.recorder().counter().dropped(), 0u);
}

TEST(MarketRecorder, ABatchTheStoreRefusesIsCountedAsLost) {
    test::MarketFixture market;
    // Closing the store under a live recorder makes its next write fail: flush() then reports 0
    // notices written and the loss shows in failed_writes().
    market.store().close();
    market.recorder().count(notice(1, 1, "杭州", "上海"), NoticeOrigin::live);
    EXPECT_EQ(market.recorder().flush(), 0);
    EXPECT_EQ(market.recorder().failed_writes(), 1u);
}

TEST(MarketCounter, AFullQueueDropsAndSaysSo) {
    MarketCounterLimits limits;
    limits.max_pending = 2;
    MarketCounter counter(kNow, limits);
    EXPECT_EQ(counter.count(notice(1, 1, "杭州", "上海"), NoticeOrigin::live),
              MarketCounter::Result::taken);
    // The other origin does not make it a new notice, and a duplicate takes no room: id 2 still
    // fits into the queue of two.
    EXPECT_EQ(counter.count(notice(1, 1, "杭州", "上海"), NoticeOrigin::history),
              MarketCounter::Result::duplicate);
    EXPECT_EQ(counter.count(notice(2, 1, "杭州", "上海"), NoticeOrigin::live),
              MarketCounter::Result::taken);
    EXPECT_EQ(counter.count(notice(3, 1, "杭州", "上海"), NoticeOrigin::live),
              MarketCounter::Result::full);
    EXPECT_EQ(counter.dropped(), 1u);
    std::vector<CountedNotice> batch;
    counter.take(batch);
    ASSERT_EQ(batch.size(), 2u);
    EXPECT_EQ(batch[0].global_id, 1);
    EXPECT_EQ(batch[0].hour, kNow);
    EXPECT_EQ(batch[1].from_city, "杭州");
    EXPECT_EQ(counter.pending(), 0u);
    // A notice refused for lack of room is not remembered as seen, so id 3 is taken once the queue
    // has been emptied.
    EXPECT_EQ(counter.count(notice(3, 1, "杭州", "上海"), NoticeOrigin::live),
              MarketCounter::Result::taken);
}

}  // namespace
}  // namespace kemo
