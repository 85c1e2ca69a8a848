// The start-position simulation and the per-frame motion of obstacles: where the hole is when the ship
// arrives, bounces at the movement limits, the hole's shrinking, shaking and rotation, and the height
// estimate the spawner activates by.

#include "ObstacleFixture.h"

#include "engine/Time.h"
#include "run/InterpolationCurve.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace worldtest {
namespace {

using game::StandardObstacle;

class ObstacleMotionTest : public ObstacleFixture {};

// Where the wall stands at the ship's arrival, from the start the simulation chose: run forward in one
// catch-up step and frame by frame.
struct ArrivalCase {
    const char* name;
    float speed;
    float direction;
    float n;  // normalised hole target
    float arrival;
    float expectedTargetX;  // in the segment's frame
};

TEST_F(ObstacleMotionTest, TheHoleIsAtItsTargetWhenTheShipArrives) {
    // Hole 1.5: both limits 3.24 - 0.75 = 2.49.
    const ArrivalCase cases[] = {
        {"one leg, moving right", 2.0f, 1.0f, 0.5f, 0.9f, 1.245f},
        {"three legs", 2.0f, 1.0f, 0.5f, 3.0f, 1.245f},
        {"moving left", 3.0f, -1.0f, -0.8f, 1.7f, -1.992f},
        {"many bounces, speed capped", 10.0f, 1.0f, 0.25f, 5.0f, 0.6225f},
        {"target on the centre line", 1.5f, -1.0f, 0.0f, 2.2f, 0.0f},
        {"target at the right limit", 2.0f, 1.0f, 1.0f, 1.3f, 2.49f},
        {"no time to move", 2.0f, 1.0f, -0.3f, 0.0f, -0.747f},
        // The first backward leg (to the left limit) takes exactly (2.49 + 1.245) / 2 s.
        {"arrival after exactly one leg", 2.0f, 1.0f, 0.5f, 1.8675f, 1.245f},
    };
    for (const ArrivalCase& c : cases) {
        SCOPED_TRACE(c.name);
        segment->record.MovementSpeed = c.speed;
        segment->record.MovementDirection = c.direction;
        segment->record.NormalizedHoleTargetPositionX = c.n;
        StandardObstacle& forward = segment->build();
        StandardObstacle& framed = segment->build(3.0f);
        EXPECT_NEAR(forward.HoleTargetLocalPosition().x, c.expectedTargetX, 1e-4f);
        const float speed = forward.Props().MovementSpeed;
        EXPECT_LE(speed, 1.99f * (2.49f + 2.49f) + 1e-4f);
        // The start search stops within its time tolerance of travel.
        const float tolerance = speed * kStartTimeSlack + 1e-4f;

        forward.PrepareForActivation(c.arrival);
        const float startX = forward.transform().localPosition().x;
        EXPECT_GE(startX, -2.49f - 1e-4f);
        EXPECT_LE(startX, 2.49f + 1e-4f);
        forward.OnActiveUpdate(c.arrival);
        EXPECT_NEAR(forward.transform().localPosition().x, c.expectedTargetX, tolerance)
            << "start " << startX;

        // Frame by frame through the real activation: prepared now, activated at once (catch-up 0), the
        // ship arriving after a whole number of frames.
        const int frames = static_cast<int>(std::lround(c.arrival * 60.0f));
        framed.PrepareForActivation(static_cast<float>(frames) / 60.0f);
        framed.Activate();
        driver.step(frames);
        EXPECT_NEAR(framed.transform().localPosition().x, c.expectedTargetX, tolerance + 1e-3f);
        segment->removeObstacles();
        driver.step();
    }
}

TEST_F(ObstacleMotionTest, AWallWhoseSpeedFollowsACurveStillMeetsTheShip) {
    // Slow at the limits, fast in the middle of the range.
    segment->record.SpeedInterpolationCurve = std::make_shared<game::InterpolationCurve>(
        engine::Curve({{0.0f, 0.4f, 0.0f, 0.0f}, {0.5f, 1.6f, 0.0f, 0.0f}, {1.0f, 0.4f, 0.0f, 0.0f}}));
    const ArrivalCase cases[] = {
        {"several legs", 2.0f, 1.0f, 0.3f, 2.7f, 0.747f},
        {"within the first leg", 2.5f, -1.0f, -0.6f, 0.8f, -1.494f},
        {"near a limit", 1.5f, 1.0f, 0.9f, 4.1f, 2.241f},
    };
    for (const ArrivalCase& c : cases) {
        SCOPED_TRACE(c.name);
        segment->record.MovementSpeed = c.speed;
        segment->record.MovementDirection = c.direction;
        segment->record.NormalizedHoleTargetPositionX = c.n;
        StandardObstacle& wall = segment->build();
        wall.PrepareForActivation(c.arrival);
        const float startX = wall.transform().localPosition().x;
        wall.OnActiveUpdate(c.arrival);
        // Within the start time tolerance at the fastest point of the curve.
        EXPECT_NEAR(wall.transform().localPosition().x, c.expectedTargetX,
                    c.speed * 1.6f * kStartTimeSlack + 2e-3f)
            << "start " << startX;
        segment->removeObstacles();
        driver.step();
    }
}

TEST_F(ObstacleMotionTest, AStaticWallStartsAtItsTargetAndKeepsItsDirection) {
    segment->record.MovementSpeed = 0.0f;
    segment->record.MovementDirection = -1.0f;
    segment->record.NormalizedHoleTargetPositionX = 0.4f;
    StandardObstacle& wall = segment->build();
    wall.PrepareForActivation(4.0f);
    EXPECT_NEAR(wall.transform().localPosition().x, 0.4f * 2.49f, 1e-5f);
    EXPECT_EQ(wall.Props().MovementDirection, -1.0f);
}

TEST_F(ObstacleMotionTest, ALateActivationCatchesUpAndStillMeetsTheShip) {
    segment->record.MovementSpeed = 2.5f;
    segment->record.MovementDirection = 1.0f;
    segment->record.NormalizedHoleTargetPositionX = -0.6f;
    StandardObstacle& wall = segment->build();
    wall.PrepareForActivation(2.0f);  // 120 frames until the ship is there
    driver.step(45);                  // the camera reaches the wall only now
    wall.Activate();
    driver.step(75);
    EXPECT_NEAR(wall.transform().localPosition().x, -0.6f * 2.49f, 2.5f * kStartTimeSlack + 1e-3f);
}

TEST_F(ObstacleMotionTest, ABounceReflectsTheOvershootAndTurnsOnce) {
    // Hole 2.48: both limits 2.
    segment->gfxRecord.HoleWidth = 2.48f;
    segment->record.MovementSpeed = 2.0f;
    segment->record.MovementDirection = 1.0f;
    StandardObstacle& wall = segment->build();
    ASSERT_NEAR(wall.RightMovementDistanceLimit(), 2.0f, 1e-5f);
    wall.transform().setLocalPosition({1.9f, 0.0f, 0.0f});
    wall.OnActiveUpdate(0.1f);
    EXPECT_NEAR(wall.transform().localPosition().x, 1.9f, 1e-5f);
    EXPECT_EQ(wall.Props().MovementDirection, -1.0f);
    EXPECT_EQ(audio->changeDirection, 1);

    // A step of more than a full sweep bounces several times and ends inside, heading the right way:
    // from 1.9 to the left 9 units: the left limit after 3.9, the right after 7.9, then 1.1 to the left.
    wall.OnActiveUpdate(4.5f);
    EXPECT_NEAR(wall.transform().localPosition().x, 0.9f, 1e-4f);
    EXPECT_EQ(wall.Props().MovementDirection, -1.0f);
    EXPECT_EQ(audio->changeDirection, 3);
}

TEST_F(ObstacleMotionTest, MovementLimitsFollowTheHoleAndTheOffsets) {
    struct Case {
        float hole, leftOffset, rightOffset, n;
        float left, right, storedN, targetX;
    };
    const Case cases[] = {
        {1.5f, 0.0f, 0.0f, 0.0f, 2.49f, 2.49f, 0.0f, 0.0f},
        // The wall may not move left of the centre line.
        {1.5f, -3.0f, 0.0f, -0.5f, 1e-6f, 2.49f, -0.5f, -0.5e-6f},
        // A target beyond the right limit widens it and is stored as 1.
        {1.5f, 0.0f, 0.0f, 1.2f, 2.49f, 2.988f, 1.0f, 2.988f},
        {1.5f, 0.0f, 0.0f, -1.5f, 3.735f, 2.49f, -1.0f, -3.735f},
        {3.0f, 0.5f, -0.4f, 0.5f, 2.24f, 1.34f, 0.5f, 0.67f},
    };
    for (const Case& c : cases) {
        segment->gfxRecord.HoleWidth = c.hole;
        segment->record.LeftMovementLimitOffset = c.leftOffset;
        segment->record.RightMovementLimitOffset = c.rightOffset;
        segment->record.NormalizedHoleTargetPositionX = c.n;
        StandardObstacle& wall = segment->build();
        SCOPED_TRACE(testing::Message() << "hole " << c.hole << " n " << c.n);
        EXPECT_NEAR(wall.LeftMovementDistanceLimit(), c.left, 1e-5f);
        EXPECT_NEAR(wall.RightMovementDistanceLimit(), c.right, 1e-5f);
        EXPECT_NEAR(*wall.Props().NormalizedHoleTargetPositionX, c.storedN, 1e-6f);
        EXPECT_NEAR(wall.HoleTargetLocalPosition().x, c.targetX, 1e-5f);
        EXPECT_NEAR(wall.HoleTargetPosition().x, c.targetX, 1e-5f);
        segment->removeObstacles();
    }
    // The segment's record keeps what it was given.
    EXPECT_NEAR(*segment->record.NormalizedHoleTargetPositionX, 0.5f, 1e-6f);
}

TEST_F(ObstacleMotionTest, TheHoleShrinksFromWhenItWasEnabledAndEndsOnce) {
    segment->gfxRecord.HoleWidth = 2.0f;
    segment->record.ModifyHoleWidthOverTime = true;
    segment->record.HoleWidthModificationMinValue = 1.0f;
    segment->record.HoleWidthModificationValuePerSecond = 0.25f;  // progress 0.25 a second
    StandardObstacle& wall = segment->build();
    wall.PrepareForActivation(5.0f);
    driver.runFor(2.0);
    wall.setModifyHoleWidthOverTimeEnabled(true);
    driver.runFor(1.0);
    // The catch-up step covers 3 s, but the shrinking counts only the second since it was enabled.
    wall.Activate();
    game::ObstacleGFXBase& gfx = wall.Gfx();
    EXPECT_NEAR(gfx.HoleWidth(), 1.75f, 1e-3f);
    // Each collider's rest follows the hole.
    EXPECT_NEAR(gfx.InitialLocalPositionOfCollidersFromLeftToRight()[1].x, 1.75f / 2 + 2.5f, 1e-3f);
    driver.runFor(2.0);
    EXPECT_NEAR(gfx.HoleWidth(), 1.25f, 2e-3f);
    EXPECT_EQ(audio->closing, 0);
    driver.runFor(1.1);
    EXPECT_NEAR(gfx.HoleWidth(), 1.0f, 1e-6f);
    EXPECT_EQ(audio->closing, 1);
    driver.runFor(1.0);
    EXPECT_EQ(audio->closing, 1);
    EXPECT_FALSE(wall.ModifyHoleWidthOverTimeEnabled());
}

TEST_F(ObstacleMotionTest, ShrinkingWaitsForTheShipWhenTheSegmentSaysSo) {
    segment->gfxRecord.HoleWidth = 2.0f;
    segment->record.ModifyHoleWidthOverTime = true;
    segment->record.StartHoleWidthModificationWhenPlayerEntersSegment = true;
    segment->record.HoleWidthModificationMinValue = 1.0f;
    segment->record.HoleWidthModificationValuePerSecond = 0.5f;
    StandardObstacle& wall = segment->build();
    wall.PrepareForActivation(5.0f);
    wall.Activate();
    driver.runFor(1.0);
    EXPECT_NEAR(wall.Gfx().HoleWidth(), 2.0f, 1e-6f);
    segment->playerEntered();
    segment->playerEntered();
    driver.runFor(1.0);
    EXPECT_NEAR(wall.Gfx().HoleWidth(), 1.5f, 0.02f);
    EXPECT_EQ(audio->enteredSegments, std::vector<game::SegmentBase*>{segment});
}

TEST_F(ObstacleMotionTest, ShakingPartsSwingWithinTheAmplitudeWhileTheHoleMeetsTheShip) {
    segment->record.MovementSpeed = 2.0f;
    segment->record.MovementDirection = 1.0f;
    segment->record.NormalizedHoleTargetPositionX = 0.3f;
    segment->record.IsShaking = true;
    segment->record.ShakeAmplitude = 0.2f;
    segment->record.ShakeCycleTime = 0.5f;  // 0.8 units a second
    segment->record.ShakeStartDirection = 1.0f;
    StandardObstacle& wall = segment->build();
    const auto rests = wall.Gfx().InitialLocalPositionOfCollidersFromLeftToRight();
    wall.PrepareForActivation(2.0f);
    wall.Activate();
    float largest = 0.0f;
    for (int frame = 0; frame < 120; ++frame) {
        driver.step();
        for (std::size_t i = 0; i < 2; ++i) {
            const glm::vec3 p = wall.Gfx().CollidersFromLeftToRight()[i]->transform().localPosition();
            EXPECT_LE(glm::distance(p, rests[i]), 0.2f + 1e-5f);
            EXPECT_NEAR(p.y, rests[i].y, 1e-6f);
            largest = std::max(largest, std::abs(p.x - rests[i].x));
        }
    }
    EXPECT_GT(largest, 0.19f);
    EXPECT_NEAR(wall.transform().localPosition().x, 0.3f * 2.49f, 2.0f * kStartTimeSlack + 1e-3f);
    EXPECT_GT(audio->changeDirection, 2);
}

TEST_F(ObstacleMotionTest, AShrinkingHoleDoesNotShake) {
    segment->record.IsShaking = true;
    segment->record.ShakeAmplitude = 0.2f;
    segment->record.ShakeCycleTime = 0.5f;
    segment->record.ModifyHoleWidthOverTime = true;
    segment->record.HoleWidthModificationMinValue = 1.0f;
    segment->record.HoleWidthModificationValuePerSecond = 0.1f;
    StandardObstacle& wall = segment->build();
    const auto rest = wall.Gfx().CollidersFromLeftToRight()[0]->transform().localPosition();
    wall.OnActiveUpdate(0.1f);
    EXPECT_EQ(wall.Gfx().CollidersFromLeftToRight()[0]->transform().localPosition(), rest);
}

TEST_F(ObstacleMotionTest, PivotRotationReflectsAtItsLimitsAndWrapsWhenFree) {
    struct Case {
        const char* name;
        bool limited;
        float minAngle, maxAngle, initial, speed, direction, step;
        float expected, expectedDirection;
        int sounds;
    };
    const Case cases[] = {
        {"a limited swing reflects", true, -30.0f, 30.0f, 25.0f, 100.0f, 1.0f, 0.1f, 25.0f, -1.0f, 1},
        {"the other limit", true, -30.0f, 30.0f, -20.0f, 100.0f, -1.0f, 0.2f, -20.0f, 1.0f, 1},
        {"equal limits hold", true, 15.0f, 15.0f, 0.0f, 100.0f, 1.0f, 0.1f, 15.0f, 1.0f, 0},
        {"free rotation wraps past 360", false, 0, 0, 350.0f, 100.0f, 1.0f, 0.2f, 10.0f, 1.0f, 0},
        {"below 0.01 stands still", false, 0, 0, 40.0f, 0.005f, 1.0f, 1.0f, 40.0f, 1.0f, 0},
        // Limits beyond 180 make the wrap undo each reflection: held at the limit, not looping forever.
        {"limits past 180 settle", true, 190.0f, 200.0f, 1.0f, 10.0f, 1.0f, 0.1f, 190.0f, 1.0f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        segment->record.Rotation.IsRotationLimited = c.limited;
        segment->record.Rotation.MinRotationLimitAngle = c.minAngle;
        segment->record.Rotation.MaxRotationLimitAngle = c.maxAngle;
        segment->record.Rotation.InitialRotationZ = c.initial;
        segment->record.Rotation.RotationSpeed = c.speed;
        segment->record.Rotation.RotationDirection = c.direction;
        StandardObstacle& wall = segment->build();
        const int before = audio->changeRotation;
        wall.OnActiveUpdate(c.step);
        EXPECT_NEAR(wall.currentRotationAngle(), c.expected, 1e-3f);
        if (c.sounds >= 0) {
            EXPECT_EQ(wall.Props().Rotation.RotationDirection, c.expectedDirection);
            EXPECT_EQ(audio->changeRotation - before, c.sounds);
        }
        const glm::vec3 euler = engine::Transform::toEulerDegrees(wall.RotationTransform()->localRotation());
        EXPECT_NEAR(std::remainder(euler.z - c.expected, 360.0f), 0.0f, 1e-2f);
        // The obstacle turns its own copy only.
        EXPECT_EQ(segment->record.Rotation.RotationDirection, c.direction);
        segment->removeObstacles();
    }
}

TEST_F(ObstacleMotionTest, TheVisualTurnsWithoutWrappingAndFollowsTheMovementWhenBound) {
    segment->record.GfxRotation.RotationSpeed = 100.0f;
    segment->record.GfxRotation.RotationDirection = 1.0f;
    segment->record.GfxRotation.InitialRotationZ = 350.0f;
    segment->record.IsGfxRotationDirectionBoundToMovementDirection = true;
    segment->record.MovementDirection = -1.0f;
    StandardObstacle& wall = segment->build();
    wall.OnActiveUpdate(0.2f);
    EXPECT_NEAR(wall.currentGfxRotationAngle(), 330.0f, 1e-3f);
    segment->record.IsGfxRotationDirectionBoundToMovementDirection = false;
    StandardObstacle& free = segment->build(2.0f);
    free.OnActiveUpdate(0.2f);
    EXPECT_NEAR(free.currentGfxRotationAngle(), 370.0f, 1e-3f);
}

TEST_F(ObstacleMotionTest, ARotatingWallSwingsItsHoleAboutThePivotWhileMeetingTheShip) {
    segment->transform().setPosition({0.0f, 10.0f, 0.0f});
    segment->record.MovementSpeed = 1.8f;
    segment->record.MovementDirection = -1.0f;
    segment->record.NormalizedHoleTargetPositionX = -0.5f;
    segment->record.Rotation.RotationSpeed = 30.0f;
    segment->record.Rotation.RotationDirection = 1.0f;
    segment->record.Rotation.IsRotationLimited = true;
    segment->record.Rotation.MinRotationLimitAngle = -20.0f;
    segment->record.Rotation.MaxRotationLimitAngle = 20.0f;
    segment->record.Rotation.NormalizedRotationPositionX = 0.25f;  // pivot 0.81 right of the centre line
    StandardObstacle& wall = segment->build(1.0f);
    wall.PrepareForActivation(2.5f);
    wall.Activate();
    driver.step(150);
    const float targetX = -0.5f * 2.49f;
    // In the segment's frame the hole is at its target ...
    EXPECT_NEAR(wall.transform().localPosition().x, targetX, 1.8f * kStartTimeSlack + 1e-3f);
    // ... and in the world it is that point turned about the pivot by the pivot's angle.
    const float angle = glm::radians(wall.currentRotationAngle());
    const glm::vec2 pivot(0.81f, 11.0f);
    const glm::vec2 fromPivot = glm::vec2(wall.transform().localPosition().x, 11.0f) - pivot;
    const glm::vec2 turned(fromPivot.x * std::cos(angle) - fromPivot.y * std::sin(angle),
                           fromPivot.x * std::sin(angle) + fromPivot.y * std::cos(angle));
    EXPECT_NEAR(wall.transform().position().x, pivot.x + turned.x, 1e-4f);
    EXPECT_NEAR(wall.transform().position().y, pivot.y + turned.y, 1e-4f);
    EXPECT_GT(std::abs(wall.currentRotationAngle()), 1.0f);
    EXPECT_LE(std::abs(wall.currentRotationAngle()), 20.0f + 1e-4f);
}

TEST_F(ObstacleMotionTest, TheHeightEstimateGrowsWithTurnAndShake) {
    StandardObstacle& flat = segment->build();
    // Parts 5 x 0.42, measured as authored (side by side): half width 5, half height 0.21; plus the
    // limit 2.49. Unturned the estimate is the half height; turned by 90 degrees, the half width.
    const float flatHeight = flat.GetObstacleMaxHalfHeight();
    EXPECT_NEAR(flatHeight, 0.21f, 1e-4f);
    segment->record.Rotation.RotationSpeed = 10.0f;
    StandardObstacle& turning = segment->build(2.0f);
    EXPECT_NEAR(turning.GetObstacleMaxHalfHeight(), 5.0f + 2.49f, 1e-3f);
    segment->record.Rotation.RotationSpeed = 0.0f;
    segment->record.IsShaking = true;
    segment->record.ShakeAmplitude = 0.4f;
    segment->record.ShakeCycleTime = 1.0f;
    StandardObstacle& shaking = segment->build(4.0f);
    EXPECT_NEAR(shaking.GetObstacleMaxHalfHeight(), 0.41f, 1e-4f);
}

}  // namespace
}  // namespace worldtest
