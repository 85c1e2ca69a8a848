#pragma once
// Random: the game's one seedable source of random numbers, so that a run (and every test) can be
// replayed from its seed. xoshiro256** seeded through splitmix64: the same seed gives the same numbers
// on every machine and build, which the standard library's distributions do not promise.
//
// Bounds: range(float min, float max) may return either bound (both inclusive); range(int min, int max)
// returns min up to max - 1 (max exclusive), so range(0, count) is an index; when max <= min both give
// min. Main thread only (the game source); a component needing its own stream makes its own Random.

#include <glm/vec2.hpp>

#include <cstdint>

namespace engine {

class Random {
public:
    explicit Random(std::uint64_t seed = 0) { setSeed(seed); }

    // The game's source.
    static Random& game();

    void setSeed(std::uint64_t seed);
    [[nodiscard]] std::uint64_t seed() const { return seed_; }

    // The next 64 random bits.
    std::uint64_t next();
    // [0, 1], both ends possible.
    float value();
    // [min, max], both ends possible.
    float range(float min, float max);
    // [min, max): max is never returned.
    int range(int min, int max);
    // A point inside (or on) the circle of radius 1, uniform over its area.
    glm::vec2 insideUnitCircle();
    // True with the given chance in [0, 1].
    bool chance(float probability);

private:
    std::uint64_t seed_ = 0;
    std::uint64_t state_[4] = {};
};

}  // namespace engine
