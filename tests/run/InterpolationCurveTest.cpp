// The curve's motion maths: travel per frame (stopping at the span's end or bouncing between its limits),
// average speeds against their closed forms, the cached whole-curve average and the guards.

#include "run/InterpolationCurve.h"
#include "run/ShipFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using game::InterpolationCurve;

InterpolationCurve constant(float value) {
    return InterpolationCurve(engine::Curve::constant(value));
}

InterpolationCurve ramp() {  // 0.5 at x = 0 to 1.5 at x = 1, straight
    return InterpolationCurve(engine::Curve::linear(0.0f, 0.5f, 1.0f, 1.5f));
}

TEST(InterpolationCurve, TravelPerFrameStopsAtTheEndOrBouncesBetweenTheLimits) {
    const InterpolationCurve flat = constant(1.0f);
    struct Case {
        float from, left, right, speed, direction, dt;
        bool bounce;
        float expected;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 10.0f, 5.0f, 1.0f, 0.5f, false, 2.5f},    // inside the span
        {9.0f, 0.0f, 10.0f, 5.0f, 1.0f, 0.5f, false, 1.0f},    // stops at the end
        {9.0f, 0.0f, 10.0f, 5.0f, 1.0f, 0.5f, true, 2.5f},     // turns back: the whole path
        {0.0f, 2.0f, 2.0f, 4.0f, -1.0f, 0.25f, false, -1.0f},  // leftwards from the middle
        {0.0f, 1.0f, 1.0f, 4.0f, 1.0f, 2.0f, true, 8.0f},      // four whole crossings in one frame
        {0.0f, 0.0f, 0.0f, 5.0f, 1.0f, 1.0f, true, 0.0f},      // no span: no travel, no endless loop
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(flat.EvaluateTravelDistance(c.from, c.left, c.right, c.speed, c.direction, c.dt, c.bounce,
                                                0.0f, 0.0f, 1.0f),
                    c.expected, 1e-4f)
            << "from " << c.from << " dt " << c.dt;
    }
}

TEST(InterpolationCurve, AverageSpeedIsTheHarmonicMeanOfThePieces) {
    const InterpolationCurve r = ramp();
    // Over [0, 1] a speed 0.5 + x takes ln 3 to cross: the mean is 1 / ln 3 (to the sampling's precision).
    EXPECT_NEAR(r.CalculateAverageSpeed(0.0f, 1.0f, 0.0f, 0.0f, 1.0f), 1.0f / std::log(3.0f), 2e-3f);
    EXPECT_FLOAT_EQ(r.EvaluateAverageSpeed(0.0f, 1.0f, 0.0f, 0.0f, 1.0f), r.CachedAverageSpeed());
    EXPECT_NEAR(r.CalculateAverageSpeed(0.5f, 1.0f, 0.0f, 0.0f, 1.0f), 0.5f / std::log(1.5f / 1.0f), 2e-3f);
    // Reversed ends answer the same span; a zero-width range the plain, unclamped value.
    EXPECT_FLOAT_EQ(r.CalculateAverageSpeed(1.0f, 0.5f, 0.0f, 0.0f, 1.0f),
                    r.CalculateAverageSpeed(0.5f, 1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(r.CalculateAverageSpeed(0.25f, 0.25f, 9.0f, 0.0f, 1.0f), 0.75f);
    // A minimum speed over the first half raises what lies below it there, and only there.
    EXPECT_NEAR(r.CalculateAverageSpeed(0.0f, 0.5f, 1.0f, 0.0f, 0.5f), 1.0f, 1e-5f);
    EXPECT_GT(r.CalculateAverageSpeed(0.5f, 1.0f, 2.0f, 0.0f, 0.5f),
              r.CalculateAverageSpeed(0.5f, 1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(r.CalculateAverageSpeed(0.6f, 1.0f, 2.0f, 0.0f, 0.5f),
                    r.CalculateAverageSpeed(0.6f, 1.0f, 0.0f, 0.0f, 1.0f));
}

TEST(InterpolationCurve, TheCachedAverageIsUsedOnlyForTheWholeCurveWithoutAMinimum) {
    InterpolationCurve r = ramp();
    r.ClearCachedAverageSpeed();
    EXPECT_EQ(r.EvaluateAverageSpeed(0.0f, 1.0f, 0.0f, 0.3f, 0.7f), 0.0f);
    EXPECT_GT(r.EvaluateAverageSpeed(0.0f, 1.0f, 0.1f, 0.0f, 1.0f), 0.9f);
    EXPECT_EQ(r.EvaluateRotationInterpolation(5.0f, 3.0f, 3.0f, false), 0.5f);  // min = max: at 0
    EXPECT_EQ(r.EvaluateRotationInterpolation(5.0f, 3.0f, 3.0f, true), 1.5f);
    EXPECT_FLOAT_EQ(InterpolationCurve::GetMovementCurveX(1.0f, 2.0f, 2.0f), 0.75f);
}

TEST(InterpolationCurve, AFrameStartingOnASampleCountsItOnce) {
    const InterpolationCurve r = ramp();  // samples every 0.05
    const float onSample = r.EvaluateTravelDistance(5.0f, 0.0f, 10.0f, 2.0f, 1.0f, 0.1f, false, 0, 0, 1);
    const float justPast = r.EvaluateTravelDistance(5.0001f, 0.0f, 10.0f, 2.0f, 1.0f, 0.1f, false, 0, 0, 1);
    EXPECT_NEAR(onSample, justPast, 1e-3f);
    EXPECT_NEAR(onSample, 0.205f, 1e-4f);  // the piece's mean 1.025, times 2, for 0.1 s
    // A tiny remainder still moves: the last sample lies beyond it.
    EXPECT_NEAR(r.EvaluateTravelDistance(9.999f, 0.0f, 10.0f, 2.0f, 1.0f, 0.1f, false, 0, 0, 1), 0.001f,
                1e-4f);
}

// A dash crossed frame by frame with the ship's curve: the frames it takes match the mean speed the
// segments predict from the same curve (GetDashSpeed's basis), for short and long dashes.
TEST(InterpolationCurve, DashTravelTablesMatchThePredictedMeanSpeed) {
    const InterpolationCurve curve(testing_support::shipSpeedCurve());
    const float velocity = 30.0f;
    const float dt = 1.0f / 60.0f;
    for (const float whole : {3.0f, 6.0f, 12.0f, 24.0f}) {
        float done = 0.0f;
        int frames = 0;
        while (whole - done > 0.01f && frames < 1000) {
            done += std::min(
                curve.EvaluateTravelDistance(done, 0.0f, whole, velocity, 1.0f, dt, false, 0, 0, 0.5f),
                whole - done);
            ++frames;
        }
        const float predicted = whole / (velocity * curve.EvaluateAverageSpeed(0.0f, 1.0f, 0.0f, 0.0f, 1.0f));
        // Whole frames: the last one is partly used, and the dash ends 0.01 short of the target.
        EXPECT_NEAR(static_cast<float>(frames) * dt, predicted, dt * 1.5f) << whole << " units";
    }
}

}  // namespace
