#include "engine/RingQueue.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <stdexcept>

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

}  // namespace
