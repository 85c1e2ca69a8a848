/*
 * Checks the action queue with real threads. Producers call add() while the test thread calls
 * check(), which runs the queued actions on the calling thread. The second test shows what stays
 * queued when an action throws out of check().
 */
#include "services/bridge/CQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

using services::CQueue;

namespace {

TEST(CQueue, ActionsFromManyThreadsAllRunInTheOrderEachThreadAddedThem) {
    CQueue queue;
    constexpr int kThreads = 4;
    constexpr int kEach = 2000;
    // Touched only by the draining thread, as main-thread state is.
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<int> finished{0};
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t) {
        producers.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                queue.add([&seen, t, i] { seen[static_cast<std::size_t>(t)].push_back(i); });
            }
            finished.fetch_add(1);
        });
    }
    // Drain while the producers still add, as the frame loop does.
    while (finished.load() < kThreads) {
        queue.check();
    }
    for (std::thread& producer : producers) {
        producer.join();
    }
    // A producer can add its last actions and raise finished after the loop's final check() has
    // returned but before the loop tests the counter again, so one more drain is needed once all
    // are joined.
    queue.check();

    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE(t);
        const std::vector<int>& values = seen[static_cast<std::size_t>(t)];
        ASSERT_EQ(values.size(), static_cast<std::size_t>(kEach));
        for (int i = 0; i < kEach; ++i) {
            ASSERT_EQ(values[static_cast<std::size_t>(i)], i);
        }
    }
    EXPECT_EQ(queue.size(), 0U);
}

TEST(CQueue, AThrowingActionLeavesTheActionsAfterItQueued) {
    CQueue queue;
    std::vector<int> ran;
    queue.add([&] { ran.push_back(1); });
    queue.add([] { throw std::runtime_error("bad action"); });
    queue.add([&] { ran.push_back(3); });

    EXPECT_THROW(queue.check(), std::runtime_error);
    EXPECT_EQ(ran, std::vector<int>{1});
    // The action that threw has already left the queue, so 1 counts just the third action, and the
    // next check() does not throw again.
    EXPECT_EQ(queue.size(), 1U);

    queue.check();
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
}

}  // namespace
