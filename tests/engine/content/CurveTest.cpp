/*
 * Checks curves, gradients, easing functions and the random generator against values that can be
 * worked out by hand. The tests share no state and need no engine: each builds its inputs,
 * evaluates them and compares, mostly from tables. Where an exact result is not to be expected
 * from float arithmetic a small tolerance is allowed, while end points and held values are
 * compared exactly.
 */
#include "engine/Curve.h"
#include "engine/Easing.h"
#include "engine/Gradient.h"
#include "engine/Random.h"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include <cmath>
#include <limits>
#include <map>

namespace {

using engine::Curve;
using engine::Ease;
using engine::Gradient;
using engine::Keyframe;

// As a key's outgoing slope this makes the curve hold that key's value until the next key, as the
// "step" curve shows: 0 at 0.99, then 5 at 1.
constexpr float kInf = std::numeric_limits<float>::infinity();

struct CurvePoint {
    const char* curve;
    float time;
    float expected;
};

TEST(Curve, MatchesValuesWorkedOutByHand) {
    const std::map<std::string, Curve> curves = {
        {"linear", Curve::linear(0, 0, 1, 10)},
        {"easeInOut", Curve::easeInOut(0, 0, 1, 1)},
        {"step", Curve({{0, 0, 0, kInf}, {1, 5, 0, 0}})},
        // Slope 2 out of the first key, -2 into the second over two seconds: a hump of height 1.
        {"hump", Curve({{0, 0, 0, 2}, {2, 0, -2, 0}})},
        // Two keys at one time: a jump, the later key holding from that time on.
        {"jump", Curve({{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 5, 0, 0}, {2, 5, 0, 0}})},
        {"empty", Curve()},
    };
    // Times outside the keys hold the nearest end, so "linear" gives 0 at -1 and 10 at 3. The
    // easeInOut values follow 3t² - 2t³: at 0.25 that is 0.1875 - 0.03125 = 0.15625.
    const CurvePoint points[] = {
        {"linear", 0.25f, 2.5f},   {"linear", -1.0f, 0.0f},        {"linear", 3.0f, 10.0f},
        {"easeInOut", 0.5f, 0.5f}, {"easeInOut", 0.25f, 0.15625f}, {"easeInOut", 0.75f, 0.84375f},
        {"step", 0.0f, 0.0f},      {"step", 0.99f, 0.0f},          {"step", 1.0f, 5.0f},
        {"hump", 1.0f, 1.0f},      {"hump", 0.0f, 0.0f},           {"hump", 2.0f, 0.0f},
        {"jump", 0.99f, 0.0f},     {"jump", 1.0f, 5.0f},           {"empty", 4.0f, 0.0f},
    };
    for (const CurvePoint& point : points) {
        EXPECT_NEAR(curves.at(point.curve).evaluate(point.time), point.expected, 1e-5f)
            << point.curve << " at " << point.time;
    }
    EXPECT_EQ(Curve({{1, 1, 0, 0}, {0, 0, 0, 0}}).keys().front().time, 0.0f);  // sorted
}

TEST(Gradient, BlendsColourAndAlphaKeysApartAndHoldsTheEnds) {
    const Gradient ramp({{0.0f, {0, 0, 0, 1}}, {1.0f, {1, 1, 1, 1}}}, {{0.0f, 0.0f}, {1.0f, 1.0f}});
    EXPECT_NEAR(ramp.evaluate(0.5f).r, 0.5f, 1e-6f);
    EXPECT_NEAR(ramp.evaluate(0.25f).a, 0.25f, 1e-6f);
    // Colour and alpha each hold their own first key. The alpha is 0 from the alpha keys, although
    // the first colour key carries an alpha of 1.
    EXPECT_EQ(ramp.evaluate(-1.0f), (engine::Colour{0, 0, 0, 0}));
    EXPECT_EQ(ramp.evaluate(2.0f), (engine::Colour{1, 1, 1, 1}));

    const Gradient fixed({{0.0f, {1, 0, 0, 1}}, {0.5f, {0, 0, 1, 1}}}, {}, Gradient::Mode::Fixed);
    // Fixed mode does not blend: a key's colour holds until the time of the next key is reached.
    // Without alpha keys the result is opaque.
    EXPECT_EQ(fixed.evaluate(0.49f), (engine::Colour{1, 0, 0, 1}));
    EXPECT_EQ(fixed.evaluate(0.5f), (engine::Colour{0, 0, 1, 1}));
    EXPECT_EQ(Gradient().evaluate(0.3f), engine::Colour{});  // white, opaque
}

TEST(Easing, KnownValuesAndFixedEnds) {
    // Each row is a kind, an input and the expected output. InBack dips below 0 and OutElastic
    // rises above 1 on the way, so results must not be assumed to stay within 0 and 1.
    const std::pair<Ease, std::pair<float, float>> cases[] = {
        {Ease::Linear, {0.3f, 0.3f}},          {Ease::InQuad, {0.5f, 0.25f}},
        {Ease::OutQuad, {0.5f, 0.75f}},        {Ease::InOutCubic, {0.25f, 0.0625f}},
        {Ease::InOutSine, {0.5f, 0.5f}},       {Ease::OutExpo, {0.5f, 0.96875f}},
        {Ease::OutBounce, {0.5f, 0.765625f}},  {Ease::InBack, {0.5f, -0.0876975f}},
        {Ease::OutElastic, {0.5f, 1.015625f}}, {Ease::InOutQuint, {0.75f, 0.984375f}},
    };
    for (const auto& [kind, point] : cases) {
        EXPECT_NEAR(engine::ease(kind, point.first), point.second, 1e-5f) << static_cast<int>(kind);
    }
    // Walks the enumeration by number, which relies on Linear to InOutBounce being contiguous from
    // 0 with InOutBounce last.
    for (int kind = 0; kind <= static_cast<int>(Ease::InOutBounce); ++kind) {
        EXPECT_EQ(engine::ease(static_cast<Ease>(kind), 0.0f), 0.0f);
        EXPECT_EQ(engine::ease(static_cast<Ease>(kind), 1.0f), 1.0f);
    }
    EXPECT_EQ(engine::easeNamed("InOutBounce"), Ease::InOutBounce);
    EXPECT_EQ(engine::easeNamed("Bouncy"), std::nullopt);
}

TEST(Random, ReplaysFromItsSeedAndKeepsItsBounds) {
    engine::Random a(42);
    engine::Random b(42);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(a.next(), b.next());
    }
    engine::Random random(7);
    std::map<int, int> counts;
    for (int i = 0; i < 6000; ++i) {
        const int picked = random.range(-2, 4);
        ASSERT_GE(picked, -2);
        ASSERT_LT(picked, 4);  // the upper bound is never returned
        ++counts[picked];
        const float f = random.range(1.5f, 2.5f);
        ASSERT_GE(f, 1.5f);
        ASSERT_LE(f, 2.5f);
        ASSERT_LE(glm::length(random.insideUnitCircle()), 1.0f + 1e-6f);
    }
    EXPECT_EQ(counts.size(), 6u);
    for (const auto& [value, count] : counts) {
        // Six values share 6000 draws, so about 1000 each; the fixed seed makes the counts the
        // same on every run.
        EXPECT_NEAR(count, 1000, 150) << value;
    }
    EXPECT_EQ(random.range(5, 5), 5);
    // An empty or reversed range gives back its first bound instead of failing.
    EXPECT_EQ(random.range(3.0f, 1.0f), 3.0f);
    random.setSeed(99);
    const std::uint64_t first = random.next();
    random.setSeed(99);
    EXPECT_EQ(random.next(), first);
}

}  // namespace
