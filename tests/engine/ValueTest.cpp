#include "engine/Value.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::Map;
using engine::Value;

namespace {

std::string keyOf(int i) {
    return "key-" + std::to_string(i);
}

std::vector<std::string> keysIn(const Map& map) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : map) {
        keys.push_back(key);
    }
    return keys;
}

// Small maps are searched in place and larger ones through an index; each size must find every key, keep
// insertion order, and keep both after erasing and setting keys again.
class MapOfSize : public testing::TestWithParam<int> {};

TEST_P(MapOfSize, FindsEveryKeyInInsertionOrderThroughErasesAndCopies) {
    const int size = GetParam();
    Map map;
    std::vector<std::string> order;
    for (int i = 0; i < size; ++i) {
        map.set(keyOf(i), Value(i));
        order.push_back(keyOf(i));
    }
    // Setting an existing key keeps its place.
    map.set(keyOf(0), Value(-1));
    ASSERT_EQ(map.size(), static_cast<std::size_t>(size));
    EXPECT_EQ(keysIn(map), order);
    EXPECT_EQ(map.at(keyOf(0)), Value(-1));
    EXPECT_EQ(map.find("key-missing"), nullptr);

    // Erase every third key, then set the first erased one again: it moves to the end.
    for (int i = 0; i < size; i += 3) {
        EXPECT_TRUE(map.erase(keyOf(i)));
        EXPECT_FALSE(map.erase(keyOf(i)));
        std::erase(order, keyOf(i));
    }
    map.set(keyOf(0), Value(0));
    order.push_back(keyOf(0));
    EXPECT_EQ(keysIn(map), order);
    for (int i = 0; i < size; ++i) {
        const Value* found = map.find(keyOf(i));
        if (i % 3 == 0 && i != 0) {
            EXPECT_EQ(found, nullptr) << keyOf(i);
        } else {
            ASSERT_NE(found, nullptr) << keyOf(i);
            EXPECT_EQ(*found, Value(i)) << keyOf(i);
        }
    }

    // A copy looks up through its own index: changing one leaves the other as it was.
    Map copy = map;
    EXPECT_EQ(copy, map);
    copy.set(keyOf(0), Value("changed"));
    copy["added"] = Value(true);
    EXPECT_EQ(map.at(keyOf(0)), Value(0));
    EXPECT_FALSE(map.contains("added"));
    EXPECT_EQ(copy.at("added"), Value(true));
    EXPECT_EQ(keysIn(copy).back(), "added");

    map.clear();
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.find(keyOf(1)), nullptr);
    map.set(keyOf(1), Value(1));
    EXPECT_EQ(map.at(keyOf(1)), Value(1));
}

INSTANTIATE_TEST_SUITE_P(Sizes, MapOfSize, testing::Values(1, 8, 9, 40, 2000));

TEST(Map, KeysThatDifferOnlyAfterACommonPrefixOrByAZeroByteStayApart) {
    Map map;
    std::vector<std::string> keys = {"", std::string("\0", 1), std::string("a\0b", 3), "a", "ab"};
    for (int i = 0; i < 40; ++i) {
        keys.push_back(std::string(100, 'x') + std::to_string(i));
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
        map.set(keys[i], Value(static_cast<std::int32_t>(i)));
    }
    ASSERT_EQ(map.size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(map.at(keys[i]), Value(static_cast<std::int32_t>(i)));
    }
}

}  // namespace
