// Spears and double spears: where the spear's tip lies, the mirrored right-side spear, the height the
// spawner activates by, and the double spear's approach: from where, its turn at the target, stopping or
// withdrawing, and its timing to the ship's arrival.

#include "ObstacleFixture.h"

#include "run/InterpolationCurve.h"
#include "world/DoubleSpearObstaclePart.h"
#include "world/SpearObstacleGFX.h"

#include <typeinfo>

namespace worldtest {
namespace {

using game::DoubleSpearObstaclePart;
using game::DoubleSpearObstaclePartProperties;
using game::ScreenSide;
using game::SpearObstacle;
using game::SpearObstacleGFX;
using game::SpearObstacleProperties;

class SpearObstacleTest : public ObstacleFixture {
protected:
    SpearObstacleTest() : gfxRecord(segment) { gfxRecord.HoleWidth = 1.0f; }

    // A spear of 4 units (half width 2).
    template <class Kind = SpearObstacle>
    Kind& spear(game::ObstacleBaseProperties& record, float y = 0.0f) {
        return segment->buildWith<Kind, SpearObstacleGFX>(
            record, gfxRecord, "SpearTest",
            fixtureVisual("spear_test", R"({"components": [{"type": "SpearObstacleGFX", "part": "Spear"}],
                "children": [{"name": "Spear", "transform": {"position": [-2, 0]}, "components": [
                    {"type": "Collider", "isTrigger": true, "shape": {"kind": "Box", "size": [4, 0.34]}}]}]})"),
            y);
    }
    static engine::Bounds spearBounds(const SpearObstacle& obstacle) {
        return obstacle.Gfx().CollidersFromLeftToRight().at(0)->bounds();
    }

    game::ObstacleGfxBaseProperties gfxRecord;
};

TEST_F(SpearObstacleTest, TheTipLiesOnTheHolesEdgeOnEitherSide) {
    SpearObstacleProperties record;
    record.NormalizedHoleTargetPositionX = 0.0f;
    record.ObstacleSide = ScreenSide::Left;
    SpearObstacle& left = spear(record);
    // Hole 1, collider half width 2: centre at -2.5 in the visual, tip at -0.5.
    const auto& visual = dynamic_cast<const SpearObstacleGFX&>(left.Gfx());
    EXPECT_FLOAT_EQ(visual.leftColliderExtentX(), 2.0f);
    EXPECT_NEAR(visual.CollidersFromLeftToRight()[0]->transform().localPosition().x, -2.5f, 1e-5f);
    EXPECT_NEAR(spearBounds(left).max.x, -0.5f, 1e-4f);
    EXPECT_NEAR(spearBounds(left).min.x, -4.5f, 1e-4f);

    // Mirrored: in its own frame the collider still lies left of the hole, in the world right of it.
    record.ObstacleSide = ScreenSide::Right;
    SpearObstacle& right = spear(record, 2.0f);
    EXPECT_NEAR(right.Gfx().CollidersFromLeftToRight()[0]->transform().localPosition().x, -2.5f, 1e-5f);
    EXPECT_NEAR(spearBounds(right).min.x, 0.5f, 1e-4f);
    EXPECT_NEAR(spearBounds(right).max.x, 4.5f, 1e-4f);
    EXPECT_EQ(right.PropsS().ObstacleSide, ScreenSide::Right);

    // A wider hole moves the tip, not the spear's length.
    right.Gfx().setHoleWidth(2.0f);
    EXPECT_NEAR(spearBounds(right).min.x, 1.0f, 1e-4f);
    EXPECT_NEAR(spearBounds(right).max.x - spearBounds(right).min.x, 4.0f, 1e-4f);
}

TEST_F(SpearObstacleTest, ARotatingRightSpearStaysMirrored) {
    SpearObstacleProperties record;
    record.NormalizedHoleTargetPositionX = 0.0f;
    record.ObstacleSide = ScreenSide::Right;
    record.GfxRotation.RotationSpeed = 90.0f;
    record.GfxRotation.RotationDirection = 1.0f;
    record.GfxRotation.IsRotationLimited = true;
    record.GfxRotation.MinRotationLimitAngle = -5.0f;
    record.GfxRotation.MaxRotationLimitAngle = 5.0f;
    SpearObstacle& right = spear(record);
    right.OnActiveUpdate(0.02f);  // turned by 1.8 degrees
    const engine::Bounds b = spearBounds(right);
    EXPECT_GT(b.min.x, 0.3f);
    EXPECT_GT(b.max.x, 4.3f);
}

TEST_F(SpearObstacleTest, ASpearsSpanIsItsWholeWidthAndHole) {
    SpearObstacleProperties record;
    record.NormalizedHoleTargetPositionX = 0.0f;
    record.Rotation.RotationSpeed = 10.0f;  // unlimited: the estimate takes the whole horizontal span
    record.Rotation.RotationDirection = 1.0f;
    record.IsShaking = true;
    record.ShakeAmplitude = 0.2f;
    record.ShakeCycleTime = 0.5f;
    SpearObstacle& obstacle = spear(record);
    // Spear 4 plus hole 1; limits 3.24 - 0.5; the whole amplitude.
    EXPECT_NEAR(obstacle.Gfx().GfxWidth(), 5.0f, 1e-4f);
    EXPECT_NEAR(obstacle.GetObstacleMaxHalfHeight(), 5.0f + 2.74f + 0.2f, 1e-3f);
}

TEST_F(SpearObstacleTest, ARecordOfAnotherKindIsRefused) {
    game::ObstacleBaseProperties plain;
    EXPECT_THROW(spear(plain), std::bad_cast);
    SpearObstacleProperties spearOnly;
    EXPECT_THROW(spear<DoubleSpearObstaclePart>(spearOnly, 1.0f), std::bad_cast);
}

class DoubleSpearTest : public SpearObstacleTest {
protected:
    // The pair of one row: the left part travelling right, the right part left.
    std::pair<DoubleSpearObstaclePart*, DoubleSpearObstaclePart*> pair(
        DoubleSpearObstaclePartProperties& record, float y = 0.0f) {
        record.ObstacleSide = ScreenSide::Left;
        record.MovementDirection = 1.0f;
        DoubleSpearObstaclePart& left = spear<DoubleSpearObstaclePart>(record, y);
        record.ObstacleSide = ScreenSide::Right;
        record.MovementDirection = -1.0f;
        DoubleSpearObstaclePart& right = spear<DoubleSpearObstaclePart>(record, y);
        return {&left, &right};
    }
    static float x(const DoubleSpearObstaclePart& part) { return part.transform().localPosition().x; }
};

TEST_F(DoubleSpearTest, APartStartsTheFartherEdgesDistanceFromItsTarget) {
    struct Case {
        float n;
        float expectedDistance;
    };
    for (const Case c : {Case{0.0f, 3.24f}, Case{0.5f, 4.86f}, Case{-0.5f, 4.86f}}) {
        SCOPED_TRACE(c.n);
        DoubleSpearObstaclePartProperties record;
        record.MovementSpeed = 2.0f;
        record.NormalizedHoleTargetPositionX = c.n;
        auto [left, right] = pair(record);
        EXPECT_NEAR(left->maxDistanceToTargetPosition(), c.expectedDistance, 1e-4f);
        const float t = left->HoleTargetLocalPosition().x;
        EXPECT_NEAR(t, c.n * 2.74f, 1e-4f);
        EXPECT_NEAR(x(*left), t - c.expectedDistance, 1e-4f);
        EXPECT_NEAR(x(*right), t + c.expectedDistance, 1e-4f);
        // The pair turns about the point where it meets.
        EXPECT_NEAR(left->RotationTransform()->localPosition().x, t, 1e-4f);
        segment->removeObstacles();
    }
}

TEST_F(DoubleSpearTest, APartPassingItsTargetTurnsOnceOrStopsOnIt) {
    DoubleSpearObstaclePartProperties record;
    record.MovementSpeed = 4.0f;
    record.NormalizedHoleTargetPositionX = 0.0f;
    record.ShakeAtTarget = true;
    record.ShakeAmplitude = 0.1f;
    record.ShakeCycleTime = 0.4f;
    record.ShakeStartDirection = 1.0f;
    auto [left, right] = pair(record);
    const float t = left->HoleTargetLocalPosition().x;
    left->transform().setLocalPosition({t - 0.1f, 0.0f, 0.0f});
    left->OnActiveUpdate(0.05f);  // 0.2 on: 0.1 past the target, reflected
    EXPECT_NEAR(x(*left), t - 0.1f, 1e-5f);
    EXPECT_EQ(left->Props().MovementDirection, -1.0f);
    EXPECT_TRUE(left->directionChanged());
    EXPECT_EQ(audio->changeDirection, 1);
    // Withdrawing, with no limit and no second turn.
    left->OnActiveUpdate(1.0f);
    EXPECT_NEAR(x(*left), t - 4.1f, 1e-4f);
    EXPECT_EQ(audio->changeDirection, 1);
    EXPECT_FALSE(left->Props().IsShaking);

    // Stopping at the target: placed exactly on it, speed 0, shaking from this frame.
    record.StopMovingAtTarget = true;
    auto [stopper, other] = pair(record, 2.0f);
    stopper->transform().setLocalPosition({t - 0.1f, 0.0f, 0.0f});
    stopper->OnActiveUpdate(0.05f);
    EXPECT_FLOAT_EQ(x(*stopper), t);
    EXPECT_EQ(stopper->Props().MovementSpeed, 0.0f);
    EXPECT_TRUE(stopper->Props().IsShaking);
    stopper->OnActiveUpdate(0.5f);
    EXPECT_FLOAT_EQ(x(*stopper), t);
    (void)right;
    (void)other;
}

TEST_F(DoubleSpearTest, AStandingPartShakesFromItsCatchUpStep) {
    DoubleSpearObstaclePartProperties record;
    record.MovementSpeed = 0.0f;
    record.NormalizedHoleTargetPositionX = 0.3f;
    record.ShakeAtTarget = true;
    auto [left, right] = pair(record);
    EXPECT_FLOAT_EQ(x(*left), left->HoleTargetLocalPosition().x);
    left->PrepareForActivation(0.5f);
    EXPECT_FLOAT_EQ(x(*left), left->HoleTargetLocalPosition().x);
    EXPECT_FALSE(left->Props().IsShaking);
    left->Activate();
    EXPECT_TRUE(left->Props().IsShaking);
    (void)right;
}

TEST_F(DoubleSpearTest, ThePartsMeetWhenTheShipArrives) {
    struct Case {
        const char* name;
        float speed;
        float n;
        float arrival;
        bool curve;
    };
    const Case cases[] = {
        {"short approach", 3.0f, 0.2f, 1.0f, false},
        {"from beyond the edge (long lead)", 3.0f, -0.4f, 4.0f, false},
        {"hole on the right", 2.0f, 0.8f, 1.5f, false},
        {"speed following the approach", 3.0f, 0.0f, 1.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DoubleSpearObstaclePartProperties record;
        record.MovementSpeed = c.speed;
        record.NormalizedHoleTargetPositionX = c.n;
        if (c.curve) {
            // Fast at the start of the approach, slowing towards the target.
            record.SpeedInterpolationCurve = std::make_shared<game::InterpolationCurve>(
                engine::Curve({{0.0f, 1.5f, 0.0f, 0.0f}, {1.0f, 0.4f, 0.0f, 0.0f}}));
        }
        auto [left, right] = pair(record);
        const float t = left->HoleTargetLocalPosition().x;
        const int frames = static_cast<int>(std::lround(c.arrival * 60.0f));
        for (DoubleSpearObstaclePart* part : {left, right}) {
            part->PrepareForActivation(static_cast<float>(frames) / 60.0f);
            part->Activate();
        }
        // On their way in from each side.
        EXPECT_LT(x(*left), t - 1.0f);
        EXPECT_GT(x(*right), t + 1.0f);
        driver.step(frames - 1);
        EXPECT_LT(x(*left), t);
        EXPECT_GT(x(*right), t);
        driver.step();
        // At the ship's arrival the tips are on the hole's edges.
        const float tolerance = c.curve ? 0.02f : 2e-3f;
        EXPECT_NEAR(x(*left), t, tolerance);
        EXPECT_NEAR(x(*right), t, tolerance);
        EXPECT_NEAR(spearBounds(*left).max.x, t - 0.5f, tolerance);
        EXPECT_NEAR(spearBounds(*right).min.x, t + 0.5f, tolerance);
        // Then they pass, turn and withdraw.
        driver.step(20);
        EXPECT_TRUE(left->directionChanged());
        EXPECT_TRUE(right->directionChanged());
        EXPECT_LT(x(*left), t - 0.1f);
        EXPECT_GT(x(*right), t + 0.1f);
        segment->removeObstacles();
        driver.step();
    }
}

}  // namespace
}  // namespace worldtest
