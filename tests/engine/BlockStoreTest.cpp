#include "engine/BlockStore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Blocks come back for the next request of their size class, and only of it; a large block is the
// heap's. Each block holds its full size (written end to end: the checked build sees any overrun).
TEST(BlockStoreTest, ADroppedBlockServesTheNextRequestOfItsSizeClass) {
    struct Case {
        std::size_t size;
        std::size_t sameClass;   // another size of its class
        std::size_t otherClass;  // a size of the next class
    };
    for (const Case& c : {Case{1, 64, 65}, Case{100, 128, 129}, Case{4000, 4032, 4033}}) {
        SCOPED_TRACE(c.size);
        void* first = engine::takeBlock(c.size);
        std::memset(first, 0xab, c.size);
        engine::giveBlock(first, c.size);
        void* other = engine::takeBlock(c.otherClass);
        EXPECT_NE(other, first);
        void* again = engine::takeBlock(c.sameClass);
        EXPECT_EQ(again, first);
        std::memset(again, 0xcd, c.sameClass);
        engine::giveBlock(again, c.sameClass);
        engine::giveBlock(other, c.otherClass);
    }
    void* large = engine::takeBlock(1 << 20);
    std::memset(large, 0, 1 << 20);
    engine::giveBlock(large, 1 << 20);
}

// Objects made in recycled blocks are built and destroyed as with make_shared, on any thread.
TEST(BlockStoreTest, RecycledObjectsAreBuiltAndDestroyedInFull) {
    struct Counted {
        std::string name;
        std::vector<int> values;
        int* alive;
        Counted(std::string n, int* a) : name(std::move(n)), values(10, 7), alive(a) { ++*alive; }
        ~Counted() { --*alive; }
    };
    int alive = 0;
    const auto round = [&alive] {
        for (int i = 0; i < 200; ++i) {
            auto made = engine::makeRecycled<Counted>("object " + std::to_string(i), &alive);
            EXPECT_EQ(made->name, "object " + std::to_string(i));
            EXPECT_EQ(made->values, std::vector<int>(10, 7));
        }
    };
    round();
    std::thread worker(round);
    worker.join();
    EXPECT_EQ(alive, 0);
}

}  // namespace
