// The engine's time scale as the product of the factors; the difficulty ramp on real time, held by a pause
// and undone at the run's end.

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/HeadlessDriver.h"
#include "engine/Time.h"
#include "level/Difficulty.h"
#include "run/EventsController.h"
#include "run/TimeScaleController.h"

#include <gtest/gtest.h>

namespace {

using game::TimeScaleController;

class TimeScaleTest : public ::testing::Test {
protected:
    TimeScaleTest()
        : controller(engine::GameObject::create("TimeScale").addComponent<TimeScaleController>()) {}
    // The object is destroyed and a frame stepped in the body, while the engine and driver members
    // still exist.
    ~TimeScaleTest() override {
        engine::GameObject::destroy(controller.gameObject());
        driver.step();
    }
    // Declaration order matters: the engine must exist before the driver that takes it and before
    // the controller's object is created.
    engine::Engine engine;
    engine::HeadlessDriver driver{engine, 0.1};
    TimeScaleController& controller;
};

TEST_F(TimeScaleTest, TheEngineScaleIsTheProductFromTheNextFrame) {
    controller.DifficultyTimeScale = 1.5f;
    controller.GCoreTimeScale = 0.1f;
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);  // a factor acts at the next frame
    driver.step();
    // 1.5 * 0.1 = 0.15; the pause below brings the product to exactly zero and leaves both factors
    // intact, so the same 0.15 returns afterwards.
    EXPECT_NEAR(engine::Time::timeScale(), 0.15f, 1e-6);
    game::EventsController::TriggerOnPauseStateChanged(true);
    driver.step();
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    game::EventsController::TriggerOnPauseStateChanged(false);
    driver.step();
    EXPECT_NEAR(engine::Time::timeScale(), 0.15f, 1e-6);
}

TEST_F(TimeScaleTest, TheCampaignRampRunsOnRealTimeHoldsWhilePausedAndStopsAtOne) {
    game::Difficulty zone;
    zone.TimeScaleIncreaseDelay = 1.0f;
    zone.TimeScaleIncreaseDuration = 2.0f;
    zone.TimeScaleIncreaseToValue = 1.5f;
    controller.StartDifficultyTimeScaleIncreaseCampaign(zone);
    driver.runFor(1.0);
    EXPECT_FLOAT_EQ(controller.DifficultyTimeScale, 1.0f);  // still in its delay
    driver.runFor(1.0);
    // Two seconds in, less the 1 s delay, is half of the 2 s ramp: 1 + 0.5 * 0.5 = 1.25. At an
    // even pace a frame adds 0.025, so the tolerance allows for about one frame.
    EXPECT_NEAR(controller.DifficultyTimeScale, 1.25f, 0.03f);

    game::EventsController::TriggerOnPauseStateChanged(true);
    // Longer than the 1 s the ramp has left, so a ramp that ignored the pause would show 1.5 here.
    driver.runFor(5.0);
    EXPECT_NEAR(controller.DifficultyTimeScale, 1.25f, 0.03f);  // the ramp runs on real time: held by hand
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    game::EventsController::TriggerOnPauseStateChanged(false);
    driver.runFor(1.5);
    EXPECT_FLOAT_EQ(controller.DifficultyTimeScale, 1.5f);
    EXPECT_FALSE(controller.isRampRunning());  // completed and forgotten
    driver.step();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.5f);

    controller.StopDifficultyTimeScaleIncrease();  // also after the ramp has completed
    EXPECT_FLOAT_EQ(controller.DifficultyTimeScale, 1.0f);
}

TEST_F(TimeScaleTest, AZoneWithoutRampKeepsOneAndTheArcadeAlwaysRamps) {
    game::Difficulty flat;
    flat.HasTimeScaleIncrease = false;
    controller.StartDifficultyTimeScaleIncreaseCampaign(flat);
    driver.runFor(3.0);
    EXPECT_FALSE(controller.isRampRunning());
    EXPECT_FLOAT_EQ(controller.DifficultyTimeScale, 1.0f);

    game::ArcadeZone arcade;
    arcade.TimeScaleIncreaseDuration = 1.0f;
    arcade.TimeScaleIncreaseToValue = 2.0f;
    controller.StartDifficultyTimeScaleIncreaseArcade(arcade);
    driver.runFor(0.5);
    EXPECT_TRUE(controller.isRampRunning());
    controller.StopDifficultyTimeScaleIncrease();  // killed without completing
    // Resetting the factor alone would not pass: a ramp still alive would raise it again during
    // this second.
    driver.runFor(1.0);
    EXPECT_FLOAT_EQ(controller.DifficultyTimeScale, 1.0f);
}

}  // namespace
