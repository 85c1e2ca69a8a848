#include "engine/RingQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

// The queue against std::deque over runs of adds and takes that wrap around its buffer and make it grow
// while wrapped (the moment its order is most easily lost).
TEST(RingQueueTest, KeepsFirstInFirstOutOrderThroughWrapsAndGrowth) {
    struct Case {
        const char* what;
        int steps;
        int addWeight;  // adds per take, out of 10
    };
    for (const Case& c :
         {Case{"steady length", 2000, 5}, Case{"growing", 2000, 7}, Case{"draining", 2000, 3}}) {
        SCOPED_TRACE(c.what);
        std::mt19937 random(7);
        engine::RingQueue<int> queue;
        std::deque<int> model;
        int next = 0;
        for (int step = 0; step < c.steps; ++step) {
            if (model.empty() || static_cast<int>(random() % 10) < c.addWeight) {
                queue.push_back(next);
                model.push_back(next);
                ++next;
            } else {
                queue.pop_front();
                model.pop_front();
            }
            ASSERT_EQ(queue.size(), model.size());
            if (!model.empty()) {
                ASSERT_EQ(queue.front(), model.front());
                ASSERT_EQ(queue.back(), model.back());
            }
        }
        for (std::size_t i = 0; i < model.size(); ++i) {
            ASSERT_EQ(queue[i], model[i]);
        }
    }
}

TEST(RingQueueTest, ClearEmptiesAndAtRefusesAnIndexPastTheEnd) {
    engine::RingQueue<int> queue;
    for (int i = 0; i < 40; ++i) {
        queue.push_back(i);
    }
    queue.pop_front();
    EXPECT_EQ(queue.at(0), 1);
    EXPECT_EQ(queue.at(38), 39);
    EXPECT_THROW(static_cast<void>(queue.at(39)), std::out_of_range);
    queue.clear();
    EXPECT_TRUE(queue.empty());
    EXPECT_THROW(static_cast<void>(queue.at(0)), std::out_of_range);
    queue.push_back(5);
    EXPECT_EQ(queue.front(), 5);
    EXPECT_EQ(queue.back(), 5);
}

// Iteration reads oldest first, forwards and backwards, while the queue's front lies in the middle of
// its buffer and its back has wrapped to the buffer's start; a mutable iterator writes through.
TEST(RingQueueTest, IteratesInQueueOrderAcrossTheWrap) {
    engine::RingQueue<int> queue;
    for (int i = 0; i < 16; ++i) {
        queue.push_back(i);
    }
    for (int i = 0; i < 10; ++i) {
        queue.pop_front();
        queue.push_back(16 + i);
    }
    const std::vector<int> expected = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25};
    const engine::RingQueue<int>& view = queue;
    EXPECT_EQ(std::vector<int>(view.begin(), view.end()), expected);
    EXPECT_EQ(std::vector<int>(view.rbegin(), view.rend()),
              std::vector<int>(expected.rbegin(), expected.rend()));
    EXPECT_EQ(view.end() - view.begin(), 16);
    EXPECT_EQ(*std::find(view.begin(), view.end(), 17), 17);
    for (int& value : queue) {
        value *= 2;
    }
    EXPECT_EQ(queue.front(), 20);
    EXPECT_EQ(queue.back(), 50);
    EXPECT_EQ(queue[6], 32);
}

// A queue of owning handles keeps nothing alive once a value is taken out or the queue is cleared.
TEST(RingQueueTest, TakenAndClearedValuesAreReleased) {
    engine::RingQueue<std::shared_ptr<int>> queue;
    const auto first = std::make_shared<int>(1);
    const auto second = std::make_shared<int>(2);
    const auto third = std::make_shared<int>(3);
    queue.push_back(first);
    queue.emplace_back(second);
    queue.push_back(third);
    queue.pop_front();
    EXPECT_EQ(first.use_count(), 1);
    EXPECT_EQ(second.use_count(), 2);
    queue.clear();
    EXPECT_EQ(second.use_count(), 1);
    EXPECT_EQ(third.use_count(), 1);
    queue.push_back(first);
    EXPECT_EQ(*queue.front(), 1);
    EXPECT_EQ(queue.size(), 1u);
}

}  // namespace
