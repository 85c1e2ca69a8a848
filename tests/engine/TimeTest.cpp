/*
 * Feeds an engine frames of known length, through a fixed-step headless driver or by calling frame
 * directly, and checks the clocks that Time reports. Game time, unscaled time and real time part
 * ways through the time scale and the cap on one frame's length. Time is reached through static
 * calls that name no engine, so the tests share it; each test builds its own engine, which starts
 * the clocks again.
 */
#include "engine/Engine.h"
#include "engine/HeadlessDriver.h"
#include "engine/Time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

using engine::Time;

// step is in real seconds. delta is step times scale, time is delta times frames, and unscaledTime
// is step times frames.
struct ClockCase {
    const char* name;
    double step;
    float scale;
    int frames;
    float delta;
    double time;
    double unscaledTime;
};

const ClockCase kClockCases[] = {
    {"SixtyFramesIsOneSecond", 1.0 / 60.0, 1.0f, 60, 1.0f / 60.0f, 1.0, 1.0},
    {"HalfScaleHalvesGameTimeOnly", 1.0 / 60.0, 0.5f, 60, 0.5f / 60.0f, 0.5, 1.0},
    {"ScaleZeroStopsGameTime", 1.0 / 60.0, 0.0f, 30, 0.0f, 0.0, 0.5},
    {"DoubleScaleRunsFaster", 0.1, 2.0f, 10, 0.2f, 2.0, 1.0},
};

class TimeHeadless : public testing::TestWithParam<ClockCase> {};

TEST_P(TimeHeadless, ClocksAfterFixedSteps) {
    const ClockCase& c = GetParam();
    engine::Engine engine;
    engine::HeadlessDriver driver(engine, c.step);
    // Set before the first step, because a frame keeps the scale it began with. Ten frames of 0.1
    // at scale 2 then give 2.0 game seconds and 1.0 unscaled.
    Time::setTimeScale(c.scale);
    driver.step(c.frames);
    EXPECT_EQ(Time::frameCount(), c.frames);
    EXPECT_FLOAT_EQ(Time::deltaTime(), c.delta);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), static_cast<float>(c.step));
    EXPECT_FLOAT_EQ(Time::smoothDeltaTime(), c.delta) << "a steady step smooths to itself";
    EXPECT_NEAR(Time::time(), c.time, 1e-9);
    EXPECT_NEAR(Time::unscaledTime(), c.unscaledTime, 1e-9);
    EXPECT_NEAR(Time::realtimeSinceStartup(), c.unscaledTime, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Time, TimeHeadless, testing::ValuesIn(kClockCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(TimeScale, ChangeActsFromTheNextFrameAndSmoothedTimeStopsWithIt) {
    engine::Engine engine;
    engine::HeadlessDriver driver(engine);
    driver.step(10);
    Time::setTimeScale(0.0f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 1.0f / 60.0f) << "this frame keeps the scale it began with";
    EXPECT_EQ(Time::timeScale(), 0.0f);
    driver.step();
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_EQ(Time::smoothDeltaTime(), 0.0f) << "a pause stops the smoothed time at once";
    EXPECT_THROW(Time::setTimeScale(-1.0f), std::invalid_argument);
    EXPECT_THROW(Time::setTimeScale(std::numeric_limits<float>::quiet_NaN()), std::invalid_argument);
    EXPECT_EQ(Time::timeScale(), 0.0f);
}

TEST(TimeScale, SmoothedTimeFollowsAnUnevenClockWithoutItsJitter) {
    engine::Engine engine;
    for (int i = 0; i < 200; ++i) {
        engine.frame(i % 2 == 0 ? 1.0 / 30.0 : 1.0 / 90.0);
    }
    // The last frame was 1/90, about 0.011, which is half the mean of about 0.022, so an
    // unsmoothed delta would miss the 15 percent band.
    const float mean = (1.0f / 30.0f + 1.0f / 90.0f) / 2.0f;
    EXPECT_NEAR(Time::smoothDeltaTime(), mean, mean * 0.15f);
}

TEST(TimeStall, LongFrameIsCutForGameClocksButNotForRealTime) {
    engine::Engine engine;
    engine.frame(5.0);
    EXPECT_FLOAT_EQ(Time::deltaTime(), Time::maximumDeltaTime());
    EXPECT_NEAR(Time::unscaledTime(), 1.0 / 3.0, 1e-6);
    EXPECT_DOUBLE_EQ(Time::realtimeSinceStartup(), 5.0);
    engine.frame(-1.0);
    // Both bad lengths go in before the checks, so real time must stay at 5.0 through the two of
    // them.
    engine.frame(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(Time::deltaTime(), 0.0f) << "a clock going backwards or broken gives an empty frame";
    EXPECT_DOUBLE_EQ(Time::realtimeSinceStartup(), 5.0);
    EXPECT_THROW(Time::setMaximumDeltaTime(0.0f), std::invalid_argument);
}

TEST(TimeReset, NewEngineStartsTheClocksAgain) {
    {
        engine::Engine engine;
        engine::HeadlessDriver(engine).step(5);
        Time::setTimeScale(0.25f);
        Time::setTargetFrameRate(30);
    }
    // The first engine is gone by now, but scale 0.25 and target rate 30 were set through Time
    // itself, so the second engine has to undo them.
    engine::Engine engine;
    EXPECT_EQ(Time::frameCount(), 0);
    EXPECT_EQ(Time::time(), 0.0);
    EXPECT_EQ(Time::realtimeSinceStartup(), 0.0);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(Time::targetFrameRate(), -1);
}

TEST(TimeHeadlessDriver, RunForTakesTheWholeStepsThatCoverTheSpan) {
    engine::Engine engine;
    engine::HeadlessDriver driver(engine);
    driver.runFor(1.0);
    EXPECT_EQ(Time::frameCount(), 60);
    // A span shorter than one step still takes a whole one, so 60 becomes 61.
    driver.runFor(0.001);
    EXPECT_EQ(Time::frameCount(), 61);
    int frames = 0;
    EXPECT_TRUE(driver.stepUntil([&] { return ++frames == 3; }, 10));
    EXPECT_FALSE(driver.stepUntil([] { return false; }, 2));
    // 61 frames, plus 3 until the predicate is true, plus the full limit of 2 when it never is.
    EXPECT_EQ(Time::frameCount(), 66);
    EXPECT_THROW(engine::HeadlessDriver(engine, 0.0), std::invalid_argument);
}

}  // namespace
