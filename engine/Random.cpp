/*
 * Turns one 64-bit seed into a repeatable stream. setSeed() fills the four state words, next()
 * advances them, and the other draws are built on next(), so the order of calls decides what each
 * one gets.
 */
#include "engine/Random.h"

#include <cmath>
#include <numbers>

namespace engine {

namespace {
std::uint64_t splitmix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}
std::uint64_t rotl(std::uint64_t x, int k) {
    // k must be 1 to 63, since a shift by 64 is undefined.
    return (x << k) | (x >> (64 - k));
}
}  // namespace

Random& Random::game() {
    static Random source(0x51A7E5EEDULL);
    return source;
}

void Random::setSeed(std::uint64_t seed) {
    seed_ = seed;
    std::uint64_t x = seed;
    for (std::uint64_t& word : state_) {
        // Each call moves x on, so the four words differ and the state cannot be all zero, where
        // next() would stick.
        word = splitmix(x);
    }
}

std::uint64_t Random::next() {
    const std::uint64_t result = rotl(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = rotl(state_[3], 45);
    return result;
}

float Random::value() {
    // 24 bits over 2^24 - 1 steps, so that 1 itself comes up.
    return static_cast<float>(next() >> 40) / static_cast<float>((1u << 24) - 1u);
}

float Random::range(float min, float max) {
    if (!(max > min)) {
        return min;
    }
    const float picked = min + (max - min) * value();
    // Rounding can carry the sum just past max.
    return picked > max ? max : picked;
}

int Random::range(int min, int max) {
    if (max <= min) {
        return min;
    }
    // Widened first, as max - min can overflow int.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Rejection keeps every value equally likely.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    // With span 6, limit is UINT64_MAX - 3, a multiple of 6; the four values from there up are
    // redrawn.
    std::uint64_t bits = next();
    while (bits >= limit) {
        bits = next();
    }
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(bits % span));
}

glm::vec2 Random::insideUnitCircle() {
    const float angle = range(0.0f, 2.0f * std::numbers::pi_v<float>);
    // The root evens out the area: value() 0.25 gives radius 0.5, whose circle holds a quarter of
    // it.
    const float radius = std::sqrt(value());
    return {radius * std::cos(angle), radius * std::sin(angle)};
}

bool Random::chance(float probability) {
    // Divides by 2^24, unlike value(), so the draw stays below 1: probability 1 always succeeds
    // and 0 never does.
    return static_cast<float>(next() >> 40) / static_cast<float>(1u << 24) < probability;
}

}  // namespace engine
