/*
 * Drives a bounded queue that carries texts from receive threads to a dispatcher. Texts leave it
 * either one by one through pop, or in batches, where take gives a count and next hands out that
 * many. The blocking tests start the waiting call with std::async, let the queue itself report a
 * blocked writer, and then act from the test thread. The queue is declared before the future in
 * these tests, so the future's destructor waits for its thread while the queue still exists.
 */
#include "clientcomm/receive_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace kemo {
namespace {

// Returns once `count` receive threads wait for room in `queue`.
void await_waiting_writers(const ReceiveQueue& queue, std::size_t count) {
    while (queue.waiting_writers() != count) std::this_thread::yield();
}

TEST(ReceiveQueueTest, TextsComeOutInArrivalOrderWithTheirConnection) {
    ReceiveQueue queue(4);
    ASSERT_TRUE(queue.push(1, "a"));
    ASSERT_TRUE(queue.push(2, "b"));
    ReceiveQueue::Item item;
    ASSERT_TRUE(queue.pop(item));
    EXPECT_EQ(item.connection, 1u);
    EXPECT_EQ(item.text, "a");
    ASSERT_TRUE(queue.pop(item));
    EXPECT_EQ(item.connection, 2u);
    EXPECT_EQ(item.text, "b");
    EXPECT_EQ(queue.size(), 0u);
}

TEST(ReceiveQueueTest, AFullQueueHoldsTheReaderUntilTheDispatcherTakesAText) {
    ReceiveQueue queue(2);
    ASSERT_TRUE(queue.push(1, "t1"));
    ASSERT_TRUE(queue.push(1, "t2"));
    // Set only after push has returned, so false means the reader is still inside it.
    std::atomic<bool> returned{false};
    auto reader = std::async(std::launch::async, [&] {
        const bool queued = queue.push(1, "t3");
        returned = true;
        return queued;
    });
    // Waits for the queue's own count rather than for a fixed time; from here on the push is known
    // to be blocked, and the two checks below mean something.
    await_waiting_writers(queue, 1);
    EXPECT_FALSE(returned.load());
    EXPECT_EQ(queue.size(), 2u);  // nothing was added beyond the capacity

    ReceiveQueue::Item item;
    ASSERT_TRUE(queue.pop(item));
    EXPECT_EQ(item.text, "t1");
    // get waits until the blocked push has finished. Reading the size before that could still see
    // 1 instead of 2.
    EXPECT_TRUE(reader.get());
    EXPECT_EQ(queue.size(), 2u);
    ASSERT_TRUE(queue.pop(item));
    EXPECT_EQ(item.text, "t2");
    ASSERT_TRUE(queue.pop(item));
    EXPECT_EQ(item.text, "t3");
}

TEST(ReceiveQueueTest, TheRingKeepsOrderOverManyRounds) {
    ReceiveQueue queue(3);
    ReceiveQueue::Item item;
    ASSERT_TRUE(queue.push(1, "0"));
    // One text stays behind between rounds, so the fill swings between 1 and the capacity of 3
    // while the positions move two slots a round and wrap. In the round with i = 1, texts 1 and 2
    // go in and 0 and 1 come out, leaving 2 for the next round. The last round, i = 19, leaves 20.
    for (int i = 1; i < 20; i += 2) {
        ASSERT_TRUE(queue.push(1, std::to_string(i)));
        ASSERT_TRUE(queue.push(1, std::to_string(i + 1)));
        ASSERT_TRUE(queue.pop(item));
        EXPECT_EQ(item.text, std::to_string(i - 1));
        ASSERT_TRUE(queue.pop(item));
        EXPECT_EQ(item.text, std::to_string(i));
    }
    EXPECT_EQ(queue.size(), 1u);
    ASSERT_TRUE(queue.pop(item));
    EXPECT_EQ(item.text, "20");
}

TEST(ReceiveQueueTest, StopWakesABlockedReaderAndTheDispatcher) {
    ReceiveQueue queue(1);
    ASSERT_TRUE(queue.push(1, "t1"));
    auto reader = std::async(std::launch::async, [&] { return queue.push(1, "t2"); });
    await_waiting_writers(queue, 1);
    queue.stop();
    // The blocked push ends with false: its text was not queued.
    EXPECT_FALSE(reader.get());
    ReceiveQueue::Item item;
    // After stop, pop answers false although t1 was never taken, so texts still queued are not
    // delivered.
    EXPECT_FALSE(queue.pop(item));
    EXPECT_FALSE(queue.push(1, "t3"));
}

TEST(ReceiveQueueTest, StopWakesADispatcherWaitingOnAnEmptyQueue) {
    ReceiveQueue queue(1);
    auto dispatcher = std::async(std::launch::async, [&] {
        ReceiveQueue::Item item;
        return queue.pop(item);
    });
    // The dispatcher may not have reached pop yet. Both orders must give false, so no wait is
    // needed before stop.
    queue.stop();
    EXPECT_FALSE(dispatcher.get());
}

TEST(ReceiveQueueTest, ReleasingAConnectionFreesItsReaderButNotANewerOne) {
    ReceiveQueue queue(1);
    ASSERT_TRUE(queue.push(1, "t1"));
    auto old_reader = std::async(std::launch::async, [&] { return queue.push(1, "old"); });
    auto new_reader = std::async(std::launch::async, [&] { return queue.push(2, "new"); });
    await_waiting_writers(queue, 2);

    // Both readers wait for the same single slot; release must wake the one of connection 1 and
    // leave connection 2 waiting.
    queue.release(1);
    EXPECT_FALSE(old_reader.get());  // its text is given up
    await_waiting_writers(queue, 1);

    ReceiveQueue::Item item;
    ASSERT_TRUE(queue.pop(item));
    EXPECT_EQ(item.text, "t1");
    // Taking t1 made the room this push was waiting for.
    EXPECT_TRUE(new_reader.get());
    ASSERT_TRUE(queue.pop(item));
    EXPECT_EQ(item.connection, 2u);
    EXPECT_EQ(item.text, "new");
}

TEST(ReceiveQueueTest, AReleasedConnectionStillQueuesWhileThereIsRoom) {
    ReceiveQueue queue(2);
    // A release ends waiting but does not bar the connection number: a push that finds room still
    // succeeds.
    queue.release(1);
    EXPECT_TRUE(queue.push(1, "late"));
    EXPECT_EQ(queue.size(), 1u);
}

TEST(ReceiveQueueTest, TakenTextsAreReadInPlaceAndHoldTheirRoomUntilHandled) {
    ReceiveQueue queue(3);
    ASSERT_TRUE(queue.push(1, "a"));
    ASSERT_TRUE(queue.push(2, "b"));
    ASSERT_TRUE(queue.push(1, "c"));
    // take returns how many texts next may now hand out. They keep counting towards the capacity
    // until next reaches them.
    ASSERT_EQ(queue.take(), 3u);
    EXPECT_EQ(queue.size(), 3u);  // taken, but none handed out yet: the queue stays full
    const ReceiveQueue::Item& a = queue.next();
    EXPECT_EQ(a.connection, 1u);
    EXPECT_EQ(a.text, "a");
    EXPECT_EQ(queue.size(), 2u);
    // The queue is full again with b, c and d. The reference a must stay readable meanwhile, so d
    // may not be written into its slot.
    ASSERT_TRUE(queue.push(1, "d"));  // the room of the text being handed out is not taken
    EXPECT_EQ(a.text, "a");
    std::atomic<bool> returned{false};
    auto reader = std::async(std::launch::async, [&] {
        const bool queued = queue.push(1, "e");
        returned = true;
        return queued;
    });
    await_waiting_writers(queue, 1);
    EXPECT_FALSE(returned.load());
    // Moving on to b frees the room held for a, which lets the blocked push of e finish.
    const ReceiveQueue::Item& b = queue.next();
    EXPECT_EQ(b.connection, 2u);
    EXPECT_EQ(b.text, "b");
    // Waiting here makes sure e is queued before the second take, which must count both d and e.
    EXPECT_TRUE(reader.get());
    EXPECT_EQ(queue.next().text, "c");
    ASSERT_EQ(queue.take(), 2u);
    EXPECT_EQ(queue.next().text, "d");
    EXPECT_EQ(queue.next().text, "e");
    EXPECT_EQ(queue.size(), 0u);
}

TEST(ReceiveQueueTest, TextsHeldBackForMoreReachTheDispatcherOnFlushOrWhenTheQueueFills) {
    for (const bool fill : {false, true}) {
        SCOPED_TRACE(fill ? "queue fills" : "flush");
        ReceiveQueue queue(3);
        auto dispatcher = std::async(std::launch::async, [&] { return queue.take(); });
        // Two texts leave room in the queue of three and need the flush below; three fill it, and
        // that alone must wake the dispatcher.
        const std::size_t pushed = fill ? 3 : 2;
        for (std::size_t i = 0; i < pushed; ++i) {
            std::string text = "t" + std::to_string(i);
            ASSERT_TRUE(queue.push(1, text, /*more_follow=*/true));
        }
        if (!fill) queue.flush();
        const std::size_t taken = dispatcher.get();
        // How many texts one take returns depends on when the dispatcher thread runs, so at least
        // one is required and those returned are checked from t0 on.
        ASSERT_GE(taken, 1u);
        for (std::size_t i = 0; i < taken; ++i)
            EXPECT_EQ(queue.next().text, "t" + std::to_string(i));
        queue.stop();
    }
}

TEST(ReceiveQueueTest, StopWakesADispatcherWaitingToTake) {
    ReceiveQueue queue(2);
    auto dispatcher = std::async(std::launch::async, [&] { return queue.take(); });
    queue.stop();
    // Zero is how take reports a stop, as false is for pop.
    EXPECT_EQ(dispatcher.get(), 0u);
}

TEST(ReceiveQueueTest, TheReceiveThreadGetsBackStorageOfANoticesSizeOnly) {
    struct Case {
        std::size_t length;
        bool kept;
    } const cases[] = {{600, true}, {200'000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        ReceiveQueue queue(1);  // two slots: the third text goes where the first was
        std::string text(c.length, 'x');
        ASSERT_TRUE(queue.push(1, text));
        ASSERT_EQ(queue.take(), 1u);
        EXPECT_EQ(queue.next().text.size(), c.length);
        text = "second";
        ASSERT_TRUE(queue.push(1, text));
        ASSERT_EQ(queue.take(), 1u);
        EXPECT_EQ(queue.next().text, "second");
        text = "third";
        ASSERT_TRUE(queue.push(1, text));
        // The capacity left in the argument shows which storage came back from the reused slot:
        // that of a 600-byte text returns for the next receive, while that of a 200000-byte one
        // must not, or one huge text would keep its memory in use.
        EXPECT_EQ(text.capacity() >= c.length, c.kept);
        ASSERT_EQ(queue.take(), 1u);
        EXPECT_EQ(queue.next().text, "third");
    }
}

}  // namespace
}  // namespace kemo
