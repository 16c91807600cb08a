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
    std::atomic<bool> returned{false};
    auto reader = std::async(std::launch::async, [&] {
        const bool queued = queue.push(1, "t3");
        returned = true;
        return queued;
    });
    await_waiting_writers(queue, 1);
    EXPECT_FALSE(returned.load());
    EXPECT_EQ(queue.size(), 2u);  // nothing was added beyond the capacity

    ReceiveQueue::Item item;
    ASSERT_TRUE(queue.pop(item));
    EXPECT_EQ(item.text, "t1");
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
    EXPECT_FALSE(reader.get());
    ReceiveQueue::Item item;
    EXPECT_FALSE(queue.pop(item));
    EXPECT_FALSE(queue.push(1, "t3"));
}

TEST(ReceiveQueueTest, StopWakesADispatcherWaitingOnAnEmptyQueue) {
    ReceiveQueue queue(1);
    auto dispatcher = std::async(std::launch::async, [&] {
        ReceiveQueue::Item item;
        return queue.pop(item);
    });
    queue.stop();
    EXPECT_FALSE(dispatcher.get());
}

TEST(ReceiveQueueTest, ReleasingAConnectionFreesItsReaderButNotANewerOne) {
    ReceiveQueue queue(1);
    ASSERT_TRUE(queue.push(1, "t1"));
    auto old_reader = std::async(std::launch::async, [&] { return queue.push(1, "old"); });
    auto new_reader = std::async(std::launch::async, [&] { return queue.push(2, "new"); });
    await_waiting_writers(queue, 2);

    queue.release(1);
    EXPECT_FALSE(old_reader.get());  // its text is given up
    await_waiting_writers(queue, 1);

    ReceiveQueue::Item item;
    ASSERT_TRUE(queue.pop(item));
    EXPECT_EQ(item.text, "t1");
    EXPECT_TRUE(new_reader.get());
    ASSERT_TRUE(queue.pop(item));
    EXPECT_EQ(item.connection, 2u);
    EXPECT_EQ(item.text, "new");
}

TEST(ReceiveQueueTest, AReleasedConnectionStillQueuesWhileThereIsRoom) {
    ReceiveQueue queue(2);
    queue.release(1);
    EXPECT_TRUE(queue.push(1, "late"));
    EXPECT_EQ(queue.size(), 1u);
}

}  // namespace
}  // namespace kemo
