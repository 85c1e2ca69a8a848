#pragma once
// Extensions: random picks and a shuffle over the game's seeded random source (engine::Random::game(), so
// a run replays from its seed), and vector conversions. Every uniform draw is an integer in [min, max).

#include "engine/Random.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <algorithm>
#include <optional>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

namespace game {

struct IntRange {
    int start = 0;
    std::optional<int> length;
};

// The values of an enumeration, in declaration order, for GetEnumRandomValue without arguments: specialise
// for each enumeration drawn from that way.
template <class E>
struct EnumValues;

namespace Extensions {

inline int uniformIndex(int min, int max) {
    return engine::Random::game().range(min, max);
}

// The element at a uniform index; the element type's empty value for an empty list.
template <class T>
T GetRandomElement(const std::vector<T>& list) {
    if (list.empty()) {
        return T{};
    }
    return list[static_cast<std::size_t>(uniformIndex(0, static_cast<int>(list.size())))];
}

// An index in [max(range.start, 0), min(end, size)), end = range.length when given, else the size. Note
// the bound is the length itself, not start + length. The empty value when that range is empty.
template <class T>
T GetRandomElement(std::span<const T> values, IntRange range) {
    const int size = static_cast<int>(values.size());
    const int start = std::max(range.start, 0);
    const int end = std::min(range.length.value_or(size), size);
    if (start >= end) {
        return T{};
    }
    return values[static_cast<std::size_t>(uniformIndex(start, end))];
}

// Throws std::invalid_argument for an empty array.
template <class T>
T GetRandomValue(std::span<const T> values) {
    if (values.empty()) {
        throw std::invalid_argument("GetRandomValue: no values to choose from");
    }
    return values[static_cast<std::size_t>(uniformIndex(0, static_cast<int>(values.size())))];
}

template <class E>
E GetEnumRandomValue(std::span<const E> valuesToChooseFrom) {
    return GetRandomValue(valuesToChooseFrom);
}
template <class E>
E GetEnumRandomValue() {
    return GetRandomValue(std::span<const E>(EnumValues<E>::values));
}

inline bool GetBoolRandomValue() {
    return uniformIndex(0, 2) == 1;
}

// Fisher-Yates: for i from 0 to count - 2, swap item i with the item at a uniform index in [i, count).
template <class T>
void Shuffle(std::vector<T>& list) {
    const int count = static_cast<int>(list.size());
    for (int i = 0; i < count - 1; ++i) {
        const int j = uniformIndex(i, count);
        std::swap(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(j)]);
    }
}

inline glm::vec2 ToVector2(glm::vec3 v) {
    return {v.x, v.y};
}
inline glm::vec3 ToVector3(glm::vec2 v, float z) {
    return {v.x, v.y, z};
}

}  // namespace Extensions
}  // namespace game
