/*
 * Checks that the queue returns items in push order, first on one thread and then with eight
 * producers against one consumer. With several producers only the order within each producer is
 * fixed, so every item carries its producer and a sequence number.
 */
#include "engine/ConcurrentQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

TEST(ConcurrentQueue, PopsInPushOrderAndIsEmptyAfterwards) {
    // The move-only element type makes the test fail to compile if push or tryPop ever needs a
    // copy.
    engine::ConcurrentQueue<std::unique_ptr<int>> queue;
    EXPECT_FALSE(queue.tryPop().has_value());
    for (int i = 0; i < 3; ++i) {
        queue.push(std::make_unique<int>(i));
    }
    EXPECT_EQ(queue.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        auto item = queue.tryPop();
        ASSERT_TRUE(item.has_value());
        EXPECT_EQ(**item, i);
    }
    EXPECT_FALSE(queue.tryPop().has_value());
    EXPECT_EQ(queue.size(), 0u);
}

TEST(ConcurrentQueue, KeepsEachProducersOrderWhileAConsumerDrains) {
    constexpr int kProducers = 8;
    constexpr int kPerProducer = 5000;
    engine::ConcurrentQueue<std::pair<int, int>> queue;

    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&queue, p] {
            for (int seq = 0; seq < kPerProducer; ++seq) {
                queue.push({p, seq});
            }
        });
    }
    // Drains while the producers still push, so pops and pushes interleave.
    std::vector<int> next(kProducers, 0);
    int received = 0;
    bool inOrder = true;
    // Counts items up to 8 * 5000 = 40000 instead of stopping at an empty pop, which may just mean
    // the producers are behind.
    while (received < kProducers * kPerProducer) {
        if (auto item = queue.tryPop()) {
            inOrder = inOrder && item->second == next[static_cast<std::size_t>(item->first)];
            ++next[static_cast<std::size_t>(item->first)];
            ++received;
        }
    }
    for (auto& producer : producers) {
        producer.join();
    }
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(next, std::vector<int>(kProducers, kPerProducer));
    EXPECT_FALSE(queue.tryPop().has_value());
}

}  // namespace
