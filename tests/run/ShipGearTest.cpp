// The ship's mega-jump hat and exhaust flame.

#include "ShipFixture.h"

#include "engine/LineRenderer.h"
#include "engine/Random.h"
#include "run/PlayerEngine.h"
#include "run/PlayerMegaJumpHat.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

// Checks the hat and the exhaust flame in two separate settings. The hat hangs from the fixture's
// ship and is scaled by direct UpdateScale calls, so the test sets the pace call by call. The
// flame runs without a ship, on an engine of its own, and is moved by hand while its length,
// colour and line points are read back.
class ShipGearTest : public ::testing::Test, public testing_support::ShipFixture {};

TEST_F(ShipGearTest, TheHatFollowsTheDashIntensityAtAMeasuredPaceOnlyWhileShown) {
    engine::GameObject& object = engine::GameObject::create("Hat");
    object.transform().setParent(&ship->transform(), false);
    game::PlayerMegaJumpHat& hat = object.addComponent<game::PlayerMegaJumpHat>();
    ASSERT_EQ(ship->MegaJumpHat(), &hat);
    EXPECT_EQ(object.transform().localScale(), glm::vec3(0.0f));

    hat.UpdateScale(1.0f);
    EXPECT_EQ(object.transform().localScale(), glm::vec3(0.0f)) << "hidden: no change";

    hat.Activate();
    driver.step();
    hat.UpdateScale(1.0f);  // toward 0.9, by at most 2 a second
    // No frame runs between the call and this read, so both see the same smooth delta. The limit
    // applies to the whole scale vector, hence the length: at 1/60 s the step is 0.033, about
    // 0.019 on each axis.
    const float step = game::PlayerMegaJumpHat::MOVE_TOWARDS_SPEED * engine::Time::smoothDeltaTime();
    EXPECT_NEAR(glm::length(object.transform().localScale()), step, 1e-4f);
    // Zero to 0.9 on three axes is a distance of 1.56, about 47 such steps, so 60 calls are
    // enough.
    for (int i = 0; i < 60; ++i) {
        hat.UpdateScale(1.0f);
    }
    EXPECT_NEAR(object.transform().localScale().x, 0.9f, 1e-5f);

    for (int i = 0; i < 60; ++i) {
        hat.UpdateScale(0.0f);
    }
    EXPECT_NEAR(object.transform().localScale().x, -0.1f, 1e-5f) << "a faded dash flips it a little";

    hat.Deactivate();
    hat.UpdateScale(1.0f);
    EXPECT_NEAR(object.transform().localScale().x, -0.1f, 1e-5f) << "keeps its size while hidden";
}

TEST(PlayerEngineTest, TheFlameHangsBelowTheEngineAndFlickersAtMostSixtyTimesAGameSecond) {
    engine::Engine engine;
    engine::HeadlessDriver driver(engine, 1.0 / 120.0);  // twice the flicker rate
    engine::Random::game().setSeed(7);
    engine::GameObject& object = engine::GameObject::create("Exhaust");
    // Kept inactive until the line exists and has its colour, so the flame becomes active with the
    // 0.9 alpha that the bounds below are measured from.
    object.setActive(false);
    auto& line = object.addComponent<engine::LineRenderer>();
    line.setStartColor(engine::Colour{1.0f, 1.0f, 1.0f, 0.9f});
    auto& flame = object.addComponent<game::PlayerEngine>();
    object.setActive(true);

    // Frames that keep the same length and alpha fall into one entry, so the set's size counts
    // distinct draws: 0.2 s at 60 a second gives 12.
    std::set<std::pair<float, float>> draws;
    for (int frame = 0; frame < 24; ++frame) {
        object.transform().setPosition(
            {0.2f * static_cast<float>(frame % 3), 0.05f * static_cast<float>(frame), 0});
        driver.step();
        draws.emplace(flame.trailLength(), flame.startColour().a);
        EXPECT_GE(flame.trailLength(), flame.minTrailLength);
        EXPECT_LE(flame.trailLength(), flame.maxTrailLength);
        EXPECT_LE(flame.startColour().a, 0.9f + 1e-6f);
        EXPECT_GE(flame.startColour().a, 0.9f - flame.trailAlphaVariationAmount - 1e-6f);
    }
    EXPECT_LE(draws.size(), 13u) << "24 frames of 1/120 s draw at most 12 times anew (and the first)";
    EXPECT_GE(draws.size(), 6u);

    ASSERT_EQ(line.positionCount(), flame.segmentsCount);
    const glm::vec3 at = object.transform().position();
    EXPECT_FLOAT_EQ(line.getPosition(0).x, at.x) << "the first point sits on the engine";
    EXPECT_FLOAT_EQ(line.getPosition(0).y, at.y);
    for (int j = 1; j < flame.segmentsCount; ++j) {
        EXPECT_LT(line.getPosition(j).y, at.y) << j;
    }
    EXPECT_EQ(line.startColor().a, flame.startColour().a);

    // The ship shrinks away (its death): the world-space line is not drawn; it comes back with the ship.
    object.transform().setLocalScale({0, 0, 0});
    driver.step();
    EXPECT_FALSE(line.enabled());
    object.transform().setLocalScale({0.5f, 0.5f, 0.5f});
    driver.step(60);  // long enough for the lagging points to settle
    EXPECT_TRUE(line.enabled());
    EXPECT_GE(line.getPosition(flame.segmentsCount - 1).y,
              object.transform().position().y - 0.5f * flame.maxTrailLength - 1e-4f)
        << "a half-grown ship has a flame of at most half the length";
}

}  // namespace
