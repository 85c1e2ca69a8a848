// The segment base's arithmetic and the standard segment's layout: per-obstacle interpolation, hole targets,
// stacking and dash positions, the activation timing, the spawner's geometry, removal of what fell behind
// the view, and a long course that reuses its visuals instead of growing.

#include "level/CourseFixture.h"
#include "level/PoolManager.h"
#include "level/StandardSegment.h"
#include "run/DashPositionIndicatorCollectable.h"
#include "world/StandardObstacle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using leveltest::CourseFixture;

/* INTERPOLATION AND GETTERS (no ship needed) */

class SegmentMathTest : public ::testing::Test {
protected:
    // Members are initialised before this body runs, although they are declared below it, so the
    // engine already exists when the object is created. The segment pointer does not own what it
    // points to.
    SegmentMathTest() {
        engine::GameObject& object = engine::GameObject::create("Segment");
        segment = &object.addComponent<game::SegmentBase>();
    }
    engine::Engine engine;
    game::SegmentBase* segment = nullptr;
};

TEST_F(SegmentMathTest, PerObstacleInterpolationFollowsTheRampOrThePeak) {
    struct Case {
        float peak, dMin, dMax;
        std::vector<float> expected;
    };
    // Obstacle i of five lies at i / 4. With the peak at 1 the added amount climbs to the full
    // delta at the last obstacle. With the peak at 0.5 it is full at obstacle 2 and falls again:
    // obstacle 3, at 0.75, gets (1 - 0.75) / 0.5 = half of 2, so 1.
    const Case cases[] = {
        {1.0f, 0.0f, 2.0f, {0.0f, 0.5f, 1.0f, 1.5f, 2.0f}},
        {1.0f, -2.0f, 0.0f, {0.0f, -0.5f, -1.0f, -1.5f, -2.0f}},
        {0.5f, 0.0f, 2.0f, {0.0f, 1.0f, 2.0f, 1.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        segment->setNormHeightForInterpolation(c.peak);
        for (int i = 0; i < 5; ++i) {
            EXPECT_FLOAT_EQ(segment->CalculateFloatPropertyInterpolatedValue(i, 10.0f, c.dMin, c.dMax, 5),
                            10.0f + c.expected[static_cast<std::size_t>(i)])
                << "peak " << c.peak << " deltas " << c.dMin << ".." << c.dMax << " obstacle " << i;
        }
    }
    // One obstacle (or one gap) takes the plain base.
    EXPECT_FLOAT_EQ(segment->CalculateFloatPropertyInterpolatedValue(0, 3.0f, 0.0f, 2.0f, 1), 3.0f);
    segment->ObstaclesCount = 2;
    segment->minDistanceBetweenObstacles = segment->maxDistanceBetweenObstacles = 3.5f;
    segment->maxDistanceBetweenObstaclesInterpolation = 2.0f;
    EXPECT_FLOAT_EQ(segment->GetDistanceBetweenObstacles(1), 3.5f);
    // The distance of obstacle 1 is the first gap's: index 0 of ObstaclesCount - 1 gaps.
    segment->ObstaclesCount = 5;
    // The loop above left the peak at 0.5, where the last gap would be back at the base, so the
    // ramp needs 1 again. Obstacle 4 then has gap 3 of 0..3, the end of the ramp, and gets 3.5 + 2
    // = 5.5.
    segment->setNormHeightForInterpolation(1.0f);
    EXPECT_FLOAT_EQ(segment->GetDistanceBetweenObstacles(1), 3.5f);
    EXPECT_FLOAT_EQ(segment->GetDistanceBetweenObstacles(4), 5.5f);
}

TEST_F(SegmentMathTest, GettersClampToTheirLimits) {
    segment->ObstaclesCount = 3;
    // Equal minimum and maximum leave nothing to chance, and the four values lie beyond their
    // limits: 30 is cut to 20, while -4, 0 and -9 are raised to 0, 0.05 and -3.24.
    segment->minObstaclesHoleWidth = segment->maxObstaclesHoleWidth = 30.0f;
    segment->minObstaclesSpeed = segment->maxObstaclesSpeed = -4.0f;
    segment->shakeCycleTime = 0.0f;
    segment->leftMovementLimitOffset = -9.0f;
    EXPECT_FLOAT_EQ(segment->GetObstacleHoleWidth(0), 20.0f);
    EXPECT_FLOAT_EQ(segment->GetMovementSpeed(1), 0.0f);
    EXPECT_FLOAT_EQ(segment->GetShakeCycleTime(2), 0.05f);
    EXPECT_FLOAT_EQ(segment->GetLeftMovementLimitOffset(0), -3.24f);
}

TEST_F(SegmentMathTest, RotationLimitsThatCrossMeetAtTheirMeanAndEvenObstaclesFlip) {
    segment->ObstaclesCount = 1;
    game::SegmentRotationProperties& rotation = segment->rotationProperties;
    rotation.minRotationLimitAngle = 40.0f;
    rotation.maxRotationLimitAngle = 20.0f;
    game::ObstacleRotationProperties out;
    rotation.CalculateRotationLimitAngles(0, out);
    EXPECT_FLOAT_EQ(out.MinRotationLimitAngle, 30.0f);
    EXPECT_FLOAT_EQ(out.MaxRotationLimitAngle, 30.0f);
    rotation.minInitialRotationZ = rotation.maxInitialRotationZ = 180.0f;
    rotation.flipOddObstacleInitialRotationBy180 = true;
    // Index 0 is the one that turns: 180 + 180 = 360, which is left as it is and not wrapped to 0.
    // Index 1 keeps its 180.
    EXPECT_FLOAT_EQ(rotation.GetInitialRotationZ(0), 360.0f);
    EXPECT_FLOAT_EQ(rotation.GetInitialRotationZ(1), 180.0f);
}

TEST_F(SegmentMathTest, MovementDirectionHoldsForItsThresholdThenFlips) {
    segment->isMovementDirectionCycledBetweenObstacles = true;
    segment->minPassedObstaclesForMovementDirectionSwitch = 2;
    segment->maxPassedObstaclesForMovementDirectionSwitch = 2;
    // With both switch limits at 2, the threshold is 2 however it is drawn. A count of 0 keeps
    // Init from building walls, for which this segment has no template.
    segment->minObstaclesCount = segment->maxObstaclesCount = 0;
    segment->Init(true, false, nullptr);
    std::vector<float> directions;
    float direction = 1.0f;
    for (int i = 0; i < 6; ++i) {
        // The second and the third call both receive 1 but answer 1 and -1, so the segment itself
        // counts how long a direction has held. The calls have to come once per obstacle and in
        // order.
        direction = segment->GetMovementDirection(direction);
        directions.push_back(direction);
    }
    EXPECT_EQ(directions, (std::vector<float>{1, 1, -1, -1, 1, 1}));
}

class HoleTargetTest : public ::testing::Test {
protected:
    // Sets the component up while its object is inactive and switches it on afterwards, so that
    // activation already sees the centring and the target type. The minimum of -0.5 lets a test
    // check that the range type keeps it.
    game::SegmentBase& make(game::TargetPositionsType type) {
        engine::GameObject& object = engine::GameObject::create("Segment");
        object.setActive(false);
        auto& made = object.addComponent<game::SegmentBase>();
        made.segmentCenteringType = game::SegmentCenteringType::ManualHoleControl;
        made.holeTargetPosType = type;
        made.minNormalizedHoleTargetPositionX = -0.5f;
        object.setActive(true);
        made.ObstaclesCount = 4;
        return made;
    }
    engine::Engine engine;
};

TEST_F(HoleTargetTest, SnappingPointsAreEvenlySpacedAcrossTheShaft) {
    EXPECT_EQ(make(game::TargetPositionsType::TwoPoints).HoleTargetPositions(), (std::vector<float>{-1, 1}));
    EXPECT_EQ(make(game::TargetPositionsType::FivePoints).HoleTargetPositions(),
              (std::vector<float>{-1, -0.5f, 0, 0.5f, 1}));
    game::SegmentBase& range = make(game::TargetPositionsType::NormalizedRange);
    EXPECT_TRUE(range.HoleTargetPositions().empty());
    EXPECT_FLOAT_EQ(range.minNormalizedHoleTargetPositionX, -0.5f);
}

TEST_F(HoleTargetTest, TwoPointsZigZagAndABlockedStepGoesToTheFarSide) {
    game::SegmentBase& two = make(game::TargetPositionsType::TwoPoints);
    // All four offsets are 2, the full width from -1 to 1, which rules out chance and any change
    // along the chain. From either end the one place 2 away is the other end, hence the zigzag.
    for (auto* offset : {&two.minStartOffsetBetweenHolesNormalized, &two.maxStartOffsetBetweenHolesNormalized,
                         &two.minEndOffsetBetweenHolesNormalized, &two.maxEndOffsetBetweenHolesNormalized}) {
        *offset = 2.0f;
    }
    EXPECT_FLOAT_EQ(*two.GetNextNormalizedHoleTargetPositionX(-1.0f, 0), 1.0f);
    EXPECT_FLOAT_EQ(*two.GetNextNormalizedHoleTargetPositionX(1.0f, 1), -1.0f);

    game::SegmentBase& range = make(game::TargetPositionsType::NormalizedRange);
    range.minNormalizedHoleTargetPositionX = -1.0f;
    for (auto* offset :
         {&range.minStartOffsetBetweenHolesNormalized, &range.maxStartOffsetBetweenHolesNormalized,
          &range.minEndOffsetBetweenHolesNormalized, &range.maxEndOffsetBetweenHolesNormalized}) {
        *offset = 0.5f;
    }
    // A step of 0.5 to the right from 0.9 would reach 1.4, past the edge at 1, so it goes left to
    // 0.9 - 0.5 = 0.4.
    EXPECT_FLOAT_EQ(*range.GetNextNormalizedHoleTargetPositionX(0.9f, 2), 0.4f);
    // Any other centring keeps every hole at the centre line.
    range.segmentCenteringType = game::SegmentCenteringType::CenterHole;
    EXPECT_FLOAT_EQ(*range.GetNextNormalizedHoleTargetPositionX(0.9f, 2), 0.0f);
}

/* LAYOUT, TIMING AND THE SPAWNER (with the game's ship and templates) */

class SegmentCourseTest : public CourseFixture, public ::testing::Test {
protected:
    // A standard segment from content, tuned here, built at y above the ship.
    game::StandardSegment& standard(float y, const std::function<void(game::StandardSegment&)>& tune) {
        // The template is placed with its lower edge at y, then tuned, then built. Init lays out
        // the walls from the fields as they stand, so tuning after it would not move a wall
        // already placed.
        engine::GameObject& object = library.loadTemplate("segments/z1/fast_a")
                                         ->instantiate(glm::vec3(0.0f, y, 0.0f), glm::quat(1, 0, 0, 0));
        auto* segment = object.getComponent<game::StandardSegment>();
        tune(*segment);
        segment->Init(true, false, nullptr);
        return *segment;
    }
};

TEST_F(SegmentCourseTest, WallsStackOnTheirGapsAndVisualHeights) {
    // The position from which the first wall is approached. The spawner must have it before Init,
    // which links the first wall to it; the local shared pointer keeps the raw pointer compared
    // below valid.
    auto here = std::make_shared<game::IdleDashPosition>(glm::vec3(0.0f), false, false, nullptr);
    spawner->setLastDashPosition(here);
    game::StandardSegment& segment = standard(10.0f, [](game::StandardSegment& s) {
        s.minObstaclesCount = s.maxObstaclesCount = 3;
        s.minDistanceBetweenObstacles = s.maxDistanceBetweenObstacles = 3.0f;
        s.distanceBeforeObstacles = 2.0f;
        s.distanceAfterObstacles = 1.0f;
    });
    ASSERT_EQ(segment.Obstacles.size(), 3u);
    // Wall centres start half a height above the margin and repeat at gap plus height: wall 1 is
    // at 12 + h / 2 + 3 + h. Three walls have two gaps between them, so the segment is 2 + 6 + 3h
    // + 1 high.
    const float h = segment.Obstacles[0]->Gfx().GfxHeight();
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(segment.Obstacles[static_cast<std::size_t>(i)]->transform().position().y,
                    10.0f + 2.0f + h * 0.5f + static_cast<float>(i) * (3.0f + h), 1e-4f);
    }
    EXPECT_NEAR(segment.Height, 2.0f + 6.0f + 3.0f * h + 1.0f, 1e-4f);
    // A position between each two walls, then the last one 0.5 above the segment.
    ASSERT_EQ(segment.PlayerDashPositions.size(), 3u);
    EXPECT_EQ(segment.Obstacles[0]->DashPositionBeforeObstacle, here.get());
    EXPECT_EQ(segment.Obstacles[1]->DashPositionBeforeObstacle, segment.PlayerDashPositions[0].get());
    // That is 10 + (9 + 3h) + 0.5. The build also hands this position to the spawner, so a segment
    // spawned next starts from it.
    EXPECT_NEAR(segment.PlayerDashPositions.back()->Position.y, 10.0f + segment.Height + 0.5f, 1e-4f);
    EXPECT_TRUE(segment.PlayerDashPositions.back()->IsLastDashPositionForSegment);
    EXPECT_EQ(spawner->LastDashPosition(), segment.PlayerDashPositions.back());
}

TEST_F(SegmentCourseTest, ASegmentWithoutWallsHasOnlyItsMarginsAndItsLastPosition) {
    game::StandardSegment& segment = standard(0.0f, [](game::StandardSegment& s) {
        s.minObstaclesCount = s.maxObstaclesCount = 0;
        s.distanceBeforeObstacles = 2.0f;
        s.distanceAfterObstacles = 1.0f;
    });
    EXPECT_TRUE(segment.Obstacles.empty());
    EXPECT_FLOAT_EQ(segment.Height, 3.0f);
    EXPECT_EQ(segment.PlayerDashPositions.size(), 1u);
    // Nothing else would ever remove it: it goes at once.
    segment.DestroySelf();
    // Destruction is deferred: the request is a mark on the object, so the segment can still be
    // read here.
    EXPECT_TRUE(segment.gameObject().destroyRequested());
}

TEST_F(SegmentCourseTest, HoleChangeOnEntryStartsDisabled) {
    // The first flag asks for the change and the second holds it back until the ship enters, so
    // freshly built walls must report it as off. The template's own wall count stays, which gives
    // the loop walls to check.
    game::StandardSegment& segment = standard(0.0f, [](game::StandardSegment& s) {
        s.modifyHoleWidthOverTime = true;
        s.startHoleWidthModificationWhenPlayerEntersSegment = true;
    });
    for (game::ObstacleBase* wall : segment.Obstacles) {
        EXPECT_FALSE(wall->ModifyHoleWidthOverTimeEnabled());
    }
}

// Records the time it is given instead of planning its start.
class TimedWall : public game::StandardObstacle {
public:
    // Keeps the duration as the segment worked it out. given starts at -1, which is no possible
    // duration, so a wall that was passed over shows up.
    void PrepareForActivation(float movementDuration) override { given = movementDuration; }
    float GetObstacleMaxHalfHeight() override { return 0.25f; }
    float given = -1.0f;
};

TEST_F(SegmentCourseTest, ActivationTimesEachWallFromTheShipsIdleDriftAndDashes) {
    engine::GameObject& object = engine::GameObject::create("Timed");
    auto& segment = object.addComponent<game::SegmentBase>();
    segment.enableExtraReactionTime = true;
    segment.minSafeDashPosition = segment.maxSafeDashPosition = 1.0f;  // the top of the window
    const auto at = [](float y, bool last = false) {
        return std::make_shared<game::IdleDashPosition>(glm::vec3(0.0f, y, 0.0f), last, false, nullptr);
    };
    // Positions and walls alternate upwards: 0, wall at 2, 4, wall at 6, 8. Init is not called, so
    // the test links the walls to their positions by hand before Activate reads them.
    segment.PlayerDashPositionBeforeSegment = at(0.0f);
    segment.PlayerDashPositions = {at(4.0f), at(8.0f, true)};
    std::vector<TimedWall*> walls;
    for (const float y : {2.0f, 6.0f}) {
        engine::GameObject& wall = engine::GameObject::create("Wall");
        wall.transform().setPosition({0.0f, y, 0.0f});
        walls.push_back(&wall.addComponent<TimedWall>());
        segment.Obstacles.push_back(walls.back());
    }
    walls[0]->DashPositionBeforeObstacle = segment.PlayerDashPositionBeforeSegment.get();
    walls[1]->DashPositionBeforeObstacle = segment.PlayerDashPositions[0].get();
    segment.Activate();

    const float idle = ship->IdleVelocity().y;
    // The speed over a complete dash, from 0 to 1. A dash that meets a wall on its way is measured
    // over the part flown up to it: 0.8 of the 2.8 between 1.2 and 4.
    const float whole = ship->GetDashSpeed(0.0f, 1.0f, false, 0);
    // Wall 0: the ship drifts from 0 to the window's top max(0.6 + 0.6, 2 - 0.25 - 0.6) = 1.2, then dashes.
    const float t0 = 1.2f / idle + 0.8f / ship->GetDashSpeed(0.0f, 0.8f / 2.8f, false, 0);
    // Wall 1: the dash 0 -> 4, the drift 4 -> 5.2, then the dash on toward 8.
    const float t1 =
        1.2f / idle + 4.0f / whole + 1.2f / idle + 0.8f / ship->GetDashSpeed(0.0f, 0.8f / 2.8f, false, 0);
    EXPECT_NEAR(walls[0]->given, t0, 1e-4f);
    EXPECT_NEAR(walls[1]->given, t1, 1e-4f);
    // The height at which the drift ends is stored on the position before the wall. For wall 1 it
    // is the larger of 4 + 1.2 and 6 - 0.25 - 0.6 = 5.15, so 5.2.
    EXPECT_FLOAT_EQ(*segment.PlayerDashPositionBeforeSegment->SafeDashPositonY, 1.2f);
    EXPECT_FLOAT_EQ(*segment.PlayerDashPositions[0]->SafeDashPositonY, 5.2f);
    // Activation happens once.
    walls[0]->given = -1.0f;
    segment.Activate();
    EXPECT_FLOAT_EQ(walls[0]->given, -1.0f);
}

TEST_F(SegmentCourseTest, TheFirstSegmentRestsThreeAboveTheShipAndTheNextThreeAndAHalfAboveItsTop) {
    use({"segments/z1/fast_a"});
    // The ship stands off the centre line to tell the two placements apart: the first segment
    // takes over x 0.7 and lies at 2 + 3 = 5, while the second is back at x 0.
    ship->transform().setPosition({0.7f, 2.0f, 0.0f});
    auto here = std::make_shared<game::IdleDashPosition>(ship->transform().position(), false, false, nullptr);
    spawner->setLastDashPosition(here);
    spawner->SpawnSegment();
    spawner->SpawnSegment();
    ASSERT_EQ(spawner->Segments().size(), 2u);
    const game::SegmentBase& first = *spawner->Segments()[0].get();
    const game::SegmentBase& second = *spawner->Segments()[1].get();
    EXPECT_EQ(first.SegmentPosition, glm::vec3(0.7f, 5.0f, 0.0f));
    // The first segment's last position is 0.5 above its top, so 3.5 above the top is again 3
    // above the position from which the new segment starts.
    EXPECT_EQ(second.SegmentPosition, glm::vec3(0.0f, 5.0f + first.Height + 3.5f, 0.0f));
    EXPECT_EQ(first.NextSegment.get(), &second);
    // Its end height is its last dash position; its positions are queued in order.
    EXPECT_FLOAT_EQ(spawner->SegmentEndPositionsY()[0], first.PlayerDashPositions.back()->Position.y);
    EXPECT_EQ(spawner->PlayerDashPositions().size(),
              first.PlayerDashPositions.size() + second.PlayerDashPositions.size());
    EXPECT_EQ(spawner->TotalSegmentsCount(), 2);
    // The second segment is timed from the first one's last position.
    EXPECT_EQ(second.PlayerDashPositionBeforeSegment, first.PlayerDashPositions.back());
}

TEST_F(SegmentCourseTest, CompletionComesOneSegmentPerCallAtTheEndHeight) {
    use({"segments/z1/fast_a"});
    spawner->setLastDashPosition(
        std::make_shared<game::IdleDashPosition>(glm::vec3(0.0f), false, false, nullptr));
    spawner->SpawnSegment();
    spawner->SpawnSegment();
    std::vector<std::pair<game::SegmentBase*, game::SegmentBase*>> heard;
    struct Listener {
        std::vector<std::pair<game::SegmentBase*, game::SegmentBase*>>* out;
        void on(game::SegmentBase* a, game::SegmentBase* b) { out->emplace_back(a, b); }
    } listener{&heard};
    game::EventsController::OnSegmentCompleted.add(&listener, &Listener::on);
    // Both pointers are taken now, because a completed segment moves from Segments() to the
    // clean-up list and would no longer be found at these indices.
    game::SegmentBase* first = spawner->Segments()[0].get();
    game::SegmentBase* second = spawner->Segments()[1].get();
    const float end = spawner->SegmentEndPositionsY()[0];
    spawner->CheckForCompletedSegments(end - 0.01f);
    EXPECT_TRUE(heard.empty());
    spawner->CheckForCompletedSegments(1000.0f);  // past both ends: one per call
    spawner->CheckForCompletedSegments(1000.0f);
    // The event is static and would keep a pointer to a local object. The listener is removed
    // before the ASSERT below, which can leave the test early.
    game::EventsController::OnSegmentCompleted.remove(&listener, &Listener::on);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], std::make_pair(first, second));
    EXPECT_EQ(heard[1], std::make_pair(second, static_cast<game::SegmentBase*>(nullptr)));
    EXPECT_EQ(spawner->SegmentsForCleanUp().size(), 2u);
}

TEST_F(SegmentCourseTest, WallsBehindTheViewGoAndTheirSegmentGoesWithTheLast) {
    use({"segments/z1/slow_a", "segments/z1/fast_a"});
    start();
    fly(12, 60 * 60 * 4);
    ASSERT_FALSE(dead());
    driver.step(30);  // the last destructions' delay
    const float bottom = camera->CameraBottom();
    int segments = 0;
    // A passed segment waits in the clean-up list until its walls are gone, so both lists are
    // searched. A reference to a segment already destroyed gives null and is skipped.
    for (const auto* list : {&spawner->Segments(), &spawner->SegmentsForCleanUp()}) {
        for (const auto& ref : *list) {
            if (game::SegmentBase* segment = ref.get()) {
                ++segments;
                // A segment goes together with its last wall, so one still here must have a wall.
                // A wall may stay while its top plus 0.5 is at or above the bottom of the view.
                EXPECT_FALSE(segment->Obstacles.empty());
                for (game::ObstacleBase* wall : segment->Obstacles) {
                    EXPECT_LE(bottom,
                              wall->transform().position().y + wall->GetObstacleMaxHalfHeight() + 0.5f);
                }
            }
        }
    }
    EXPECT_LE(segments, 4);
    // The clean-up list forgets the segments already gone, so a long run keeps it short.
    EXPECT_LE(spawner->SegmentsForCleanUp().size(), 5u);
    // Every wall alive holds one visual from the pool; the rest lie idle.
    EXPECT_EQ(game::PoolManager::GetActivePoolSize("StandardWallGfx"), static_cast<int>(walls().size()));
}

TEST_F(SegmentCourseTest, ADelayedCleanUpOfAnOlderCourseLeavesTheNewOneStanding) {
    use({"segments/z1/fast_a"});
    spawner->setLastDashPosition(
        std::make_shared<game::IdleDashPosition>(glm::vec3(0.0f), false, false, nullptr));
    spawner->SpawnSegment();
    spawner->CleanUpSegmentsDelayed(2.0f);
    driver.step(static_cast<int>(2.5 / FRAME));
    EXPECT_TRUE(spawner->Segments().empty());
    EXPECT_EQ(spawner->TotalSegmentsCount(), 0);

    spawner->SpawnSegment();
    // Now a delayed clean-up is still waiting when the course is cleared at once and a new one is
    // spawned. Its 2 s run out within the 2.5 s stepped below, and it must not take the new
    // segment with it.
    spawner->CleanUpSegmentsDelayed(2.0f);
    spawner->CleanUpSegments();  // the next run's Initialization comes first
    spawner->setLastDashPosition(
        std::make_shared<game::IdleDashPosition>(glm::vec3(0.0f), false, false, nullptr));
    spawner->SpawnSegment();
    driver.step(static_cast<int>(2.5 / FRAME));
    EXPECT_EQ(spawner->Segments().size(), 1u);
    EXPECT_EQ(spawner->TotalSegmentsCount(), 1);
}

TEST_F(SegmentCourseTest, AThousandSegmentsReuseTheirVisualsAndLeaveNothingBehind) {
    use({"segments/z1/fast_a", "segments/z1/special_a"});  // fixed counts: 3 and 4 walls
    spawner->setLastDashPosition(
        std::make_shared<game::IdleDashPosition>(glm::vec3(0.0f), false, false, nullptr));
    const auto round = [&] {
        // Ten segments, five of each template, need 5 * 3 + 5 * 4 = 35 walls. The step after the
        // clean-up lets the requested destructions happen before anything is counted.
        for (int i = 0; i < 10; ++i) {
            spawner->SpawnSegment();
        }
        spawner->CleanUpSegments();
        driver.step();
        spawner->setLastDashPosition(
            std::make_shared<game::IdleDashPosition>(glm::vec3(0.0f), false, false, nullptr));
    };
    round();
    // Measured after a first round, which has to fill the pool. The 99 rounds that follow bring
    // the total to 1000 segments and must add neither an object nor a visual.
    const std::size_t objects = engine.objects().size();
    const int visuals = game::PoolManager::GetPoolSize("StandardWallGfx");
    EXPECT_EQ(visuals, 35);
    for (int r = 1; r < 100; ++r) {
        round();
    }
    EXPECT_EQ(engine.objects().size(), objects);
    EXPECT_EQ(game::PoolManager::GetPoolSize("StandardWallGfx"), visuals);
    EXPECT_EQ(game::PoolManager::GetActivePoolSize("StandardWallGfx"), 0);
    EXPECT_TRUE(spawner->Segments().empty());
    EXPECT_TRUE(spawner->PlayerDashPositions().empty());
    EXPECT_EQ(spawner->WaitingObstacleCount(), 0u);
}

// Every queued dash position shows a marker on the ship's line at half alpha; the ship's new target's
// marker fades out and goes back to the pool, so a long course reuses a handful; a sideways move of the
// ship takes the markers with it; at the ship's death every marker fades out in 2 s.
TEST_F(SegmentCourseTest, QueuedDashPositionsShowMarkersThatFadeAsTheShipTakesThem) {
    using Marker = game::DashPositionIndicatorCollectable;
    use({"segments/z1/fast_a", "segments/z1/slow_a"});
    // Set before start(), which spawns the first segments, so that the positions queued there
    // already get their markers.
    spawner->dashPositionIndicatorTemplate = library.loadTemplate("ships/dash_marker");
    const std::string pool = game::PoolManager::NameOf(*spawner->dashPositionIndicatorTemplate);
    start();
    const auto step = [&] {
        pilotFrame();
        driver.step();
    };
    // An ASSERT in a lambda returns from the lambda alone: a missing marker ends this check before
    // the null pointer is used, but not the test. A marker takes its height from the position and
    // its x from the ship.
    const auto queuedHaveMarkers = [&] {
        for (const game::DashPositionPtr& position : spawner->PlayerDashPositions()) {
            const Marker* marker = position->DashPositionIndicator;
            ASSERT_NE(marker, nullptr);
            EXPECT_FLOAT_EQ(marker->alpha(), Marker::VISIBLE_GFX_ALPHA);
            EXPECT_NEAR(marker->transform().position().y, position->Position.y, 1e-4f);
            EXPECT_NEAR(marker->transform().position().x, ship->transform().position().x, 1e-4f);
            const auto& shown = ship->DashPositionIndicatorCollectables();
            EXPECT_NE(std::find(shown.begin(), shown.end(), marker), shown.end());
        }
    };
    ASSERT_FALSE(spawner->PlayerDashPositions().empty());
    queuedHaveMarkers();

    // The ship's next target's marker fades over a second and is back in the pool after it.
    const game::DashPositionBase* next = spawner->PlayerDashPositions().front().get();
    // Kept before the ship takes the position, because the link is cleared then. The marker goes
    // back to the pool and is not destroyed, so the pointer can still be used afterwards.
    Marker* taken = next->DashPositionIndicator;
    int frames = 0;
    // Ends when the ship takes the position, or after 1200 frames, in which case the ASSERT on the
    // current position below fails.
    while (!spawner->PlayerDashPositions().empty() && spawner->PlayerDashPositions().front().get() == next &&
           frames++ < 60 * 20) {
        step();
    }
    ASSERT_NE(ship->CurrentDashPosition().get(), nullptr);
    ASSERT_EQ(ship->CurrentDashPosition().get(), next);
    EXPECT_EQ(next->DashPositionIndicator, nullptr);
    const int halfSecond = static_cast<int>(std::lround(0.5 / frameStep));
    for (int i = 0; i < halfSecond; ++i) {
        step();
    }
    EXPECT_GT(taken->alpha(), 0.1f);
    EXPECT_LT(taken->alpha(), Marker::VISIBLE_GFX_ALPHA);
    // Runs two frames past the full second, so that the end of the fade and the return to the pool
    // have both happened.
    for (int i = 0; i < halfSecond + 2; ++i) {
        step();
    }
    const auto& shown = ship->DashPositionIndicatorCollectables();
    EXPECT_EQ(std::find(shown.begin(), shown.end(), taken), shown.end());
    EXPECT_EQ(game::PoolManager::GetActivePoolSize(pool), static_cast<int>(shown.size()));

    fly(20, 60 * 60 * 4);
    ASSERT_FALSE(dead());
    queuedHaveMarkers();
    EXPECT_GT(game::PoolManager::GetPoolSize(pool), 0);
    EXPECT_LE(game::PoolManager::GetPoolSize(pool), game::SegmentSpawner::MARKER_POOL_SIZE);

    const glm::vec3 at = ship->transform().position();
    ship->transform().setPosition(at + glm::vec3(0.7f, 0.0f, 0.0f));
    driver.step();
    queuedHaveMarkers();

    ASSERT_FALSE(ship->DashPositionIndicatorCollectables().empty());
    ship->Die();
    // The ship is dead, so the engine is stepped without the pilot. One second into the fade the
    // markers must still show; the further second and two frames below complete it.
    driver.step(2 * halfSecond);
    for (const Marker* marker : ship->DashPositionIndicatorCollectables()) {
        EXPECT_GT(marker->alpha(), 0.1f);
    }
    driver.step(2 * halfSecond + 2);
    for (const Marker* marker : ship->DashPositionIndicatorCollectables()) {
        EXPECT_FLOAT_EQ(marker->alpha(), Marker::INVISIBLE_GFX_ALPHA);
    }
}

}  // namespace
