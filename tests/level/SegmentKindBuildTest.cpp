// Each segment kind built from its templates: what its chain of obstacles and dash positions looks like.

#include "level/CourseFixture.h"
#include "level/DoubleSpearSegment.h"
#include "level/GravitySpearSegment.h"
#include "level/GravityStandardSegment.h"
#include "level/LaserSegment.h"
#include "level/ManyInOneSegment.h"
#include "level/MultiPlatformSegment.h"
#include "level/SegmentKindsFixture.h"
#include "level/SpearSegment.h"
#include "level/StandardSegment.h"
#include "run/InterpolationCurve.h"
#include "world/Background.h"
#include "world/ClosingStandardObstacle.h"
#include "world/DoubleSpearObstaclePart.h"
#include "world/GravityFieldObstacle.h"
#include "world/GravitySpearObstacle.h"
#include "world/LaserObstacle.h"
#include "world/MultiPlatformObstacle.h"

#include "support/TestFolder.h"

#include <fstream>
#include <set>

namespace {

using game::ScreenSide;
using leveltest::SegmentKindsFixture;

// A visual's copy of its record (kept for the visual's own use).
struct GfxRecord : game::ObstacleGFXBase {
    // No GfxRecord is ever created. Naming props through the derived class is what permits access
    // when it is a protected member, and the resulting member pointer still belongs to the base
    // class that declares it, so it can be applied to any visual without a cast.
    static const game::ObstacleGfxBaseProperties& of(const game::ObstacleGFXBase& gfx) {
        return (gfx.*(&GfxRecord::props))();
    }
};

// Turns an entry of a segment's mixed obstacle list into the kind a test expects. The pointer must
// refer to a T. The check is an EXPECT because GoogleTest's ASSERT macros work only in functions
// returning void.
template <class T>
T& as(game::ObstacleBase* obstacle) {
    auto* typed = dynamic_cast<T*>(obstacle);
    EXPECT_NE(typed, nullptr);
    return *typed;
}

using SpearBuildTest = SegmentKindsFixture;

TEST_F(SpearBuildTest, SpearsAlternateSidesWithARestBetweenEach) {
    auto& spears = build<game::SpearSegment>("segments/z2/fast_b");  // CycleLeftFirst
    ASSERT_GE(spears.ObstaclesCount, 3);
    ASSERT_EQ(spears.Obstacles.size(), static_cast<std::size_t>(spears.ObstaclesCount));
    // Rebuilds the expected segment height from its parts: the distances before and after the
    // obstacles, the spear heights, and the gaps between spears.
    float height = spears.distanceBeforeObstacles + spears.distanceAfterObstacles;
    for (std::size_t i = 0; i < spears.Obstacles.size(); ++i) {
        auto& spear = as<game::SpearObstacle>(spears.Obstacles[i]);
        const ScreenSide expected = i % 2 == 0 ? ScreenSide::Left : ScreenSide::Right;
        EXPECT_EQ(spear.PropsS().ObstacleSide, spears.IsReversed ? expected : expected) << i;
        EXPECT_EQ(GfxRecord::of(spear.Gfx()).GfxPartsRotations.size(), 1u);
        height += spear.Gfx().GfxHeight();
        // The gap is the distance between neighbouring centres less one spear height, so together
        // with the height just added each later spear contributes exactly its centre distance.
        // With 5 for both end distances, spears 1 high and centres 4 apart, three spears give 5 +
        // 1 + 4 + 4 = 14.
        if (i > 0) {
            height += y(spears.Obstacles[i]) - y(spears.Obstacles[i - 1]) - spear.Gfx().GfxHeight();
        }
    }
    EXPECT_NEAR(spears.Height, height, 1e-4f);
    // A between position before every spear but the first, then the one above the segment.
    ASSERT_EQ(spears.PlayerDashPositions.size(), spears.Obstacles.size());
    EXPECT_EQ(spears.Obstacles[0]->DashPositionBeforeObstacle, start.get());
    // Position i - 1 lies below spear i, and the first spear is timed from the start position that
    // came before the segment. Three spears therefore use positions 0 and 1, and position 2 is the
    // last one.
    for (std::size_t i = 1; i < spears.Obstacles.size(); ++i) {
        EXPECT_EQ(spears.Obstacles[i]->DashPositionBeforeObstacle, spears.PlayerDashPositions[i - 1].get());
    }
    EXPECT_TRUE(spears.PlayerDashPositions.back()->IsLastDashPositionForSegment);
}

TEST_F(SpearBuildTest, DoubleSpearRowsHoldTwoPartsSharingOneHeightAndPosition) {
    auto& rows = build<game::DoubleSpearSegment>("segments/z2/special_a");
    ASSERT_EQ(rows.ObstaclesCount, 3);
    ASSERT_EQ(rows.Obstacles.size(), 6u);
    // Rows are counted apart from obstacles: three rows of two parts need six pooled objects. Row
    // r keeps its left part at index 2r and its right part at 2r + 1, and the loop below reads
    // them in that order.
    EXPECT_EQ(rows.GetPoolsSize(), 6);
    for (std::size_t row = 0; row < 3; ++row) {
        auto& left = as<game::DoubleSpearObstaclePart>(rows.Obstacles[row * 2]);
        auto& right = as<game::DoubleSpearObstaclePart>(rows.Obstacles[row * 2 + 1]);
        EXPECT_EQ(left.PropsDS().ObstacleSide, ScreenSide::Left);
        EXPECT_EQ(right.PropsDS().ObstacleSide, ScreenSide::Right);
        // The two parts move towards each other, left part rightwards and right part leftwards,
        // while sharing one height, one hole target and one position to be timed from. A row thus
        // acts as a single obstacle for the ship.
        EXPECT_FLOAT_EQ(left.Props().MovementDirection, 1.0f);
        EXPECT_FLOAT_EQ(right.Props().MovementDirection, -1.0f);
        EXPECT_FLOAT_EQ(y(&left), y(&right));
        EXPECT_EQ(left.DashPositionBeforeObstacle, right.DashPositionBeforeObstacle);
        EXPECT_EQ(left.Props().NormalizedHoleTargetPositionX, right.Props().NormalizedHoleTargetPositionX);
    }
    // Row heights count once per row.
    const float rowHeight = rows.Obstacles[0]->Gfx().GfxHeight();
    // Index 4 is the left part of the third row. From the first row's centre to the third's there
    // are two row heights and two gaps. With centres at 0, 5 and 10 and a height of 1, the gaps
    // are 10 - 2 = 8.
    const float gaps = y(rows.Obstacles[4]) - y(rows.Obstacles[0]) - 2 * rowHeight;
    EXPECT_NEAR(rows.Height,
                rows.distanceBeforeObstacles + 3 * rowHeight + gaps + rows.distanceAfterObstacles, 1e-4f);
    // A row has a part on both sides, so a question about the one direction or side of an obstacle
    // has no answer here and must throw. FAIL returns from the test instead of throwing, so the
    // catch below does not swallow it.
    try {
        (void)rows.GetMovementDirection(1.0f);
        FAIL() << "no error";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "This method is not used for the DoubleSpearSegment");
    }
    EXPECT_THROW((void)rows.GetObstacleSide(0, 0.0f, ScreenSide::Left), std::logic_error);
}

TEST_F(SpearBuildTest, DoubleSpearInversionFlagsMirrorTheRightPart) {
    struct Case {
        bool inverseRotations;
        bool inverseGfxRotations;
        float bodySign;  // right part's body angle and direction relative to the left's
        float partsSign;
    };
    // The four cases cover both flags independently. The second flag reads the other way round
    // from the first: inverseRotations true gives the right body the opposite sign, whereas
    // inverseGfxRotations true gives the right part's visual the same direction as the left's, and
    // false the opposite one.
    for (const Case& c : {Case{false, true, 1.0f, 1.0f}, Case{true, true, -1.0f, 1.0f},
                          Case{false, false, 1.0f, -1.0f}, Case{true, false, -1.0f, -1.0f}}) {
        auto& rows =
            build<game::DoubleSpearSegment>("segments/z2/special_a", [&](game::DoubleSpearSegment& s) {
                s.useInverseRotations = c.inverseRotations;
                s.useInverseGfxRotations = c.inverseGfxRotations;
                // Equal minimum and maximum leave the random draw a single value, so left and
                // right can be compared exactly. The angle must not be zero, or a flipped sign
                // would not show: 20 against -20 does.
                s.rotationProperties.minInitialRotationZ = s.rotationProperties.maxInitialRotationZ = 20.0f;
                s.rotationProperties.minRotationSpeed = s.rotationProperties.maxRotationSpeed = 10.0f;
                s.gfxPartsRotationProperties.minRotationSpeed =
                    s.gfxPartsRotationProperties.maxRotationSpeed = 90.0f;
            });
        for (std::size_t row = 0; row < 3; ++row) {
            const game::ObstacleBaseProperties& left = rows.Obstacles[row * 2]->Props();
            const game::ObstacleBaseProperties& right = rows.Obstacles[row * 2 + 1]->Props();
            EXPECT_FLOAT_EQ(right.Rotation.InitialRotationZ, c.bodySign * left.Rotation.InitialRotationZ);
            EXPECT_FLOAT_EQ(right.Rotation.RotationDirection, c.bodySign * left.Rotation.RotationDirection);
            const auto& leftParts = GfxRecord::of(rows.Obstacles[row * 2]->Gfx()).GfxPartsRotations;
            const auto& rightParts = GfxRecord::of(rows.Obstacles[row * 2 + 1]->Gfx()).GfxPartsRotations;
            // Only the direction carries the sign here, and at(0) throws if a visual was built
            // without a parts rotation, so an empty list cannot pass unnoticed.
            EXPECT_FLOAT_EQ(rightParts.at(0).RotationDirection,
                            c.partsSign * leftParts.at(0).RotationDirection);
        }
    }
}

// The segment's isShaking flag does not reach the parts as IsShaking. It becomes ShakeAtTarget,
// paired with StopMovingAtTarget, so a part slides in steadily, stops, and shakes there.
TEST_F(SpearBuildTest, ShakingDoubleSpearsShakeOnlyAtTheirTarget) {
    auto& rows = build<game::DoubleSpearSegment>("segments/z2/special_b");
    ASSERT_TRUE(rows.isShaking);
    for (game::ObstacleBase* part : rows.Obstacles) {
        auto& props = as<game::DoubleSpearObstaclePart>(part).PropsDS();
        EXPECT_FALSE(props.IsShaking);
        EXPECT_TRUE(props.ShakeAtTarget);
        EXPECT_TRUE(props.StopMovingAtTarget);
    }
}

using GravityBuildTest = SegmentKindsFixture;

TEST_F(GravityBuildTest, EveryGravitySpearHoldsTheShipAtItsHeight) {
    auto& spears = build<game::GravitySpearSegment>("segments/z3/special_a");
    ASSERT_EQ(spears.Obstacles.size(), 4u);
    // No between positions: a side-gravitation position at each spear, then the one above the segment.
    ASSERT_EQ(spears.PlayerDashPositions.size(), 5u);
    for (std::size_t i = 0; i < 4; ++i) {
        // The list holds base pointers, so the cast is also the check that this is a
        // side-gravitation position. It must sit exactly at its spear's height, carry the speed
        // for that index and point back to the same spear.
        auto* side = dynamic_cast<game::SideGravitationDashPosition*>(spears.PlayerDashPositions[i].get());
        ASSERT_NE(side, nullptr) << i;
        EXPECT_FLOAT_EQ(side->Position.y, y(spears.Obstacles[i]));
        EXPECT_FLOAT_EQ(side->SideGravitationSpeed, spears.GetSideGravitationSpeed(static_cast<int>(i)));
        EXPECT_EQ(side->RelatedGravityObstacle(), &as<game::GravitySpearObstacle>(spears.Obstacles[i]));
        EXPECT_TRUE(side->IsDashInside);
        EXPECT_FALSE(side->IsLastDashPositionForSegment);
        // The position at a spear is the one the next spear is timed from.
        if (i + 1 < 4) {
            EXPECT_EQ(spears.Obstacles[i + 1]->DashPositionBeforeObstacle, side);
        }
    }
    // The speed depends on the spear's index and is higher for the fourth spear than for the
    // first.
    EXPECT_GT(spears.GetSideGravitationSpeed(3), spears.GetSideGravitationSpeed(0));
    // This value is static, so it outlives the segment and is shared between segments. After a
    // build it must hold the side of the last spear built.
    EXPECT_EQ(game::GravitySpearSegment::PreviousScreenSide(),
              as<game::GravitySpearObstacle>(spears.Obstacles.back()).spearSide());
}

TEST_F(GravityBuildTest, GravityWallsHoldAFieldAfterTheirInsidePositionAndCloseOnlyOnEntry) {
    // Dashing inside the walls is switched on for this build because that is what gives every wall
    // a pair of positions: the inside one at index 2i and the gravity field at 2i + 1. Four walls
    // make eight, and the one closing the segment makes nine.
    auto& walls = build<game::GravityStandardSegment>(
        "segments/z3/collect_a",
        [](game::GravityStandardSegment& s) { s.isPlayerAbleToDashInsideObstacles = true; });
    ASSERT_EQ(walls.Obstacles.size(), 4u);
    ASSERT_EQ(walls.PlayerDashPositions.size(), 4u * 2 + 1);
    for (std::size_t i = 0; i < 4; ++i) {
        auto& wall = as<game::GravityFieldObstacle>(walls.Obstacles[i]);
        const game::DashPositionBase* inside = walls.PlayerDashPositions[i * 2].get();
        auto* field =
            dynamic_cast<game::GravityFieldDashPosition*>(walls.PlayerDashPositions[i * 2 + 1].get());
        EXPECT_NE(dynamic_cast<const game::IdleDashPosition*>(inside), nullptr);
        ASSERT_NE(field, nullptr);
        EXPECT_FLOAT_EQ(field->Position.y, y(&wall));
        EXPECT_EQ(field->RelatedGravityObstacle(), &wall);
        // The two checks differ on purpose. The record says that the hole may change its width,
        // while the wall reports the change as not yet enabled, since closing has to wait for the
        // ship to enter.
        EXPECT_FALSE(wall.ModifyHoleWidthOverTimeEnabled());
        EXPECT_TRUE(wall.Props().ModifyHoleWidthOverTime);
    }
}

TEST_F(GravityBuildTest, FieldParticlesLiveAsLongAsTheHoleIsWide) {
    // The segments are not handed the background as an argument, so it has to exist with its
    // particle template set before the first build below.
    auto& background = engine::GameObject::create("Background").addComponent<game::Background>();
    background.gravityParticleSystemTemplate = library.loadTemplate("effects/gravity_field");
    const float lifetime =
        background.gravityParticleSystemTemplate->root().components.empty() ? 0.0f : 1.667f;
    // Pinning the hole width to 4 makes the half width 2. The particles then live for 2/10 of the
    // template's lifetime: 0.2 * 1.667 is about 0.333 s. A random width would leave no single
    // number to compare with.
    auto& walls = build<game::GravityStandardSegment>(
        "segments/z3/collect_a",
        [](game::GravityStandardSegment& s) { s.minObstaclesHoleWidth = s.maxObstaclesHoleWidth = 4.0f; });
    for (game::ObstacleBase* wall : walls.Obstacles) {
        ASSERT_EQ(wall->RelatedParticleSystems().size(), 2u);
        for (engine::ParticleSystem* particles : wall->RelatedParticleSystems()) {
            EXPECT_NEAR(particles->startLifetime.max, 0.2f * lifetime, 1e-4f);  // half width 2 of 10
            EXPECT_FALSE(particles->enabled());                                 // shown with the wall
        }
    }
    // A wall has a particle system for each of its two halves' worth of hole, two in all, whereas
    // a gravity spear carries one.
    auto& spears = build<game::GravitySpearSegment>("segments/z3/special_a");
    for (game::ObstacleBase* spear : spears.Obstacles) {
        EXPECT_EQ(spear->RelatedParticleSystems().size(), 1u);
    }
}

using StandardBuildTest = SegmentKindsFixture;

// Content replaces the rotation tuning whole; the walls still get their rotation from it.
TEST_F(StandardBuildTest, WallsTakeTheirRotationFromATemplateThatTunesIt) {
    const std::filesystem::path folder = testing_support::freshTestFolder("segments");
    std::filesystem::create_directories(folder / "assets/prefabs/forceinclude/segments/test");
    // The stream is a temporary, so it is closed and its text written out at the end of this
    // statement, before the folder is mounted and read. The folders below
    // assets/prefabs/forceinclude form the template's path, segments/test/rotating. Count, hole
    // width and speed have equal limits, leaving the rotation speed as the range under test.
    std::ofstream(folder / "assets/prefabs/forceinclude/segments/test/rotating.json") << R"({
  "name": "Rotating",
  "tag": "Segment",
  "components": [{
    "type": "StandardSegment",
    "obstacleTemplate": "obstacles/standard_wall",
    "overrideObstacleGfx": "obstacles/standard_wall_gfx",
    "minObstaclesCount": 3, "maxObstaclesCount": 3,
    "minObstaclesHoleWidth": 3.4, "maxObstaclesHoleWidth": 3.4,
    "minObstaclesSpeed": 0.6, "maxObstaclesSpeed": 0.6,
    "rotationProperties": {"minRotationSpeed": 20, "maxRotationSpeed": 30, "rotationDirection": "Clockwise"}
  }]
})";
    // This folder is mounted in addition to the content the fixture already has, because the new
    // template refers to wall templates that it does not contain.
    library.mountFolder(folder);
    auto& walls = build<game::StandardSegment>("segments/test/rotating");
    ASSERT_EQ(walls.Obstacles.size(), 3u);
    for (game::ObstacleBase* wall : walls.Obstacles) {
        EXPECT_GE(wall->Props().Rotation.RotationSpeed, 20.0f);
        EXPECT_LE(wall->Props().Rotation.RotationSpeed, 30.0f);
        // "Clockwise" in the content must arrive as the number -1, while the speed itself stays
        // positive and within 20 to 30.
        EXPECT_FLOAT_EQ(wall->Props().Rotation.RotationDirection, -1.0f);
    }
}

using TimedWallsBuildTest = SegmentKindsFixture;

TEST_F(TimedWallsBuildTest, LasersGetTheirOnAndOffTimes) {
    auto& lasers = build<game::LaserSegment>("segments/z4/collect_a");
    ASSERT_EQ(lasers.Obstacles.size(), 4u);
    for (game::ObstacleBase* obstacle : lasers.Obstacles) {
        auto& laser = as<game::LaserObstacle>(obstacle);
        // The on time is drawn from 1.25 to 1.75 and then lengthened by 0.05, so it lies between
        // 1.30 and 1.80. The small tolerance absorbs rounding in that addition. The off time gets
        // no such extra and must lie within 1.25 to 1.5.
        EXPECT_GE(laser.laserActivatedDuration(), 1.25f + 0.05f - 1e-5f);
        EXPECT_LE(laser.laserActivatedDuration(), 1.75f + 0.05f + 1e-5f);
        EXPECT_GE(laser.laserDeactivatedDuration(), 1.25f);
        EXPECT_LE(laser.laserDeactivatedDuration(), 1.5f);
    }
}

TEST_F(TimedWallsBuildTest, EveryTimedTemplateOpensItsHoleOverTheShipsLine) {
    // A laser's or closing wall's gap is open around the ship's planned arrival only, so at that moment the
    // hole must cover the ship's line (the segment's centre line, where every dash runs) with the hull
    // inside it; a hole target beside the line leaves a ship that keeps the segment's timing no way through.
    const char* templates[] = {"segments/z4/collect_a", "segments/z4/collect_b", "segments/z4/slow_a",
                               "segments/z4/slow_b",    "segments/z4/fast_a",    "segments/z4/fast_b",
                               "segments/z4/sprint"};
    for (const char* name : templates) {
        SCOPED_TRACE(name);
        // Enough copies for the hole targets' draws to reach the ends of their range.
        for (int copy = 0; copy < 12; ++copy) {
            // No segment type is given because the list mixes laser and closing-wall segments; the
            // loop below tells the walls apart by casting.
            auto& walls = build(name, {}, 3.0f + 40.0f * static_cast<float>(copy));
            for (game::ObstacleBase* wall : walls.Obstacles) {
                const auto* closing = dynamic_cast<game::ClosingStandardObstacle*>(wall);
                ASSERT_TRUE(closing != nullptr || dynamic_cast<game::LaserObstacle*>(wall) != nullptr);
                // A closing wall's current hole width changes with time, so its fully open width
                // is the one that matters at arrival. A laser's hole is taken from its visual as
                // it is.
                const float halfHole =
                    closing != nullptr ? closing->openHoleWidth() * 0.5f : wall->Gfx().HalfHoleWidth();
                // The ship's line is at local x 0, so the hole's offset and the hull must fit
                // together into half the hole. With a target at 0.5 and a hull of 0.4, for
                // example, half the hole has to be at least 0.9. The absolute value covers targets
                // on both sides.
                EXPECT_LE(std::abs(wall->HoleTargetLocalPosition().x) + leveltest::CourseFixture::HULL,
                          halfHole)
                    << "copy " << copy << ": hole target " << wall->HoleTargetLocalPosition().x;
            }
        }
    }
}

TEST_F(TimedWallsBuildTest, ClosingWallsAreOpenAndCentredOnTheHoleWhenTheShipArrives) {
    auto& walls = build<game::ClosingStandardSegment>("segments/z4/fast_a");
    ASSERT_EQ(walls.Obstacles.size(), 4u);
    auto& wall = as<game::ClosingStandardObstacle>(walls.Obstacles[0]);
    // Read before activation, this is the reference for the end of the test. The wall is built
    // open, so its visual must already show the same width.
    const float open = wall.openHoleWidth();
    EXPECT_FLOAT_EQ(open, wall.Gfx().HoleWidth());
    const float arrival = 2.3f;
    // The arrival time has to be given before Activate, since the wall plans its opening and
    // closing backwards from it.
    wall.PrepareForActivation(arrival);
    wall.Activate();
    bool closedOnTheWay = false;
    // At 60 frames a second, 2.3 s is 138 frames, so the loop ends at the planned arrival and the
    // checks after it look at the wall at that moment.
    const int frames = static_cast<int>(arrival * 60.0f);
    for (int frame = 0; frame < frames; ++frame) {
        driver.step();
        // Remembers whether the target width was zero after any frame. Without this, a wall that
        // simply stayed open would pass the final checks.
        closedOnTheWay = closedOnTheWay || wall.targetHoleWidth() == 0.0f;
    }
    EXPECT_TRUE(closedOnTheWay);
    EXPECT_FLOAT_EQ(wall.targetHoleWidth(), open);
    // The target width is what the wall aims for and this is what its visual shows, so the visual
    // must have caught up with the target by the time of arrival.
    EXPECT_NEAR(wall.Gfx().HoleWidth(), open, 1e-3f);
    // The halves meet (and part) at the hole's target.
    EXPECT_NEAR(wall.transform().position().x, wall.HoleTargetPosition().x, 0.05f);
}

using PlatformBuildTest = SegmentKindsFixture;

TEST_F(PlatformBuildTest, RowsListTheirStaticPlatformsFirstInEveryLayout) {
    using S = game::StaticMultiplatformObstacleType;
    struct Case {
        S type;
        int minStatics;
        int maxStatics;
    };
    // The first three layouts and LeftAndRight fix the number of static platforms. LeftOrRight
    // fixes the number but not the side, and LeftOrRightOrBoth may give one or two, so the counts
    // are checked as a range.
    for (const Case& c :
         {Case{S::NoStaticPlatforms, 0, 0}, Case{S::LeftOnly, 1, 1}, Case{S::RightOnly, 1, 1},
          Case{S::LeftAndRight, 2, 2}, Case{S::LeftOrRight, 1, 1}, Case{S::LeftOrRightOrBoth, 1, 2}}) {
        auto& rows = build<game::MultiPlatformSegment>(
            "segments/z4/special_a",
            [&](game::MultiPlatformSegment& s) { s.staticMultiplatformObstacleType = c.type; });
        ASSERT_EQ(rows.ObstaclesCount, 3);
        // A cursor through the flat obstacle list that is not reset between rows. If a row has two
        // static and two moving platforms, they take indices 0 to 3 and the next row starts at 4.
        std::size_t at = 0;
        float previousY = -1e9f;
        for (int row = 0; row < 3; ++row) {
            int statics = 0;
            // The bound is tested first, so the cursor is not used beyond the list when static
            // platforms come last by mistake. The loop stops at the first moving platform, which
            // is what makes the order matter.
            while (at < rows.Obstacles.size() &&
                   as<game::MultiPlatformObstacle>(rows.Obstacles[at]).PropsMP().IsStaticSibling) {
                const auto& props = as<game::MultiPlatformObstacle>(rows.Obstacles[at]).PropsMP();
                EXPECT_FLOAT_EQ(props.MovementSpeed, 0.0f);
                ASSERT_TRUE(props.NormalizedMoveTargetPositionX.has_value());
                // With both sides present the left platform comes first, at -1, and the right one
                // second, at 1. A static platform has speed 0 and must already have a move target,
                // since it will not travel to one.
                if (c.type == S::LeftAndRight) {
                    EXPECT_FLOAT_EQ(*props.NormalizedMoveTargetPositionX, statics == 0 ? -1.0f : 1.0f);
                }
                ++statics;
                ++at;
            }
            EXPECT_GE(statics, c.minStatics) << static_cast<int>(c.type) << " row " << row;
            EXPECT_LE(statics, c.maxStatics) << static_cast<int>(c.type) << " row " << row;
            ASSERT_LT(at, rows.Obstacles.size());
            // PlatformsCount is read from the first moving platform and covers the moving ones
            // alone; the sibling list checked below has that same size. Static platforms are not
            // part of either number.
            const auto& first = as<game::MultiPlatformObstacle>(rows.Obstacles[at]).PropsMP();
            const int platforms = first.PlatformsCount;
            EXPECT_GE(platforms, 2);
            EXPECT_LE(platforms, 3);
            const float rowY = y(rows.Obstacles[at]);
            EXPECT_GT(rowY, previousY);
            previousY = rowY;
            for (int j = 0; j < platforms; ++j, ++at) {
                auto& platform = as<game::MultiPlatformObstacle>(rows.Obstacles[at]);
                EXPECT_FALSE(platform.PropsMP().IsStaticSibling);
                EXPECT_FLOAT_EQ(y(&platform), rowY);
                EXPECT_EQ(platform.PropsMP().MultiPlatformAllSiblings->size(),
                          static_cast<std::size_t>(platforms));
                // The row index j and the cursor advance together, so at - j is the row's first
                // moving platform throughout the loop. All moving platforms of a row must be timed
                // from the same position.
                EXPECT_EQ(platform.DashPositionBeforeObstacle,
                          rows.Obstacles[at - static_cast<std::size_t>(j)]->DashPositionBeforeObstacle);
            }
        }
        // The cursor has used up the whole list: no obstacle is left over outside the three rows.
        EXPECT_EQ(at, rows.Obstacles.size());
        // One platform height per row, whatever the number of platforms.
        const float h = rows.Obstacles.back()->Gfx().GfxHeight();
        // After the loop previousY is the height of the third row. The distance from the first row
        // spans two platform heights and two gaps, so removing 2h leaves the gaps, and the total
        // height then counts h three times.
        const float gaps = previousY - y(rows.Obstacles.front()) - 2 * h;
        EXPECT_NEAR(rows.Height, rows.distanceBeforeObstacles + 3 * h + gaps + rows.distanceAfterObstacles,
                    0.05f);
    }
}

TEST_F(PlatformBuildTest, EveryPlatformTemplateLeavesItsHoleOpenWhenTheShipArrives) {
    // Where each platform waits for the ship (its move target), moving or static, none reaches into the
    // row's hole: beside a static platform the moving ones have a platform width less room.
    for (const char* name :
         {"segments/z4/special_a", "segments/z4/special_b", "segments/arcade/complex_risk_a",
          "segments/arcade/complex_risk_b", "segments/z5/fast_a", "segments/z5/fast_b", "segments/z5/slow_a",
          "segments/z5/slow_b"}) {
        SCOPED_TRACE(name);
        // Move targets and holes are drawn at random, so several builds of each template are
        // checked.
        for (int run = 0; run < 6; ++run) {
            auto& rows = build<game::MultiPlatformSegment>(name);
            for (game::ObstacleBase* obstacle : rows.Obstacles) {
                const auto& platform = as<game::MultiPlatformObstacle>(obstacle);
                // The distance from the hole's centre to the platform's near edge. With a move
                // target at -3, a hole at 0.5 and a half width of 1 it is 3.5 - 1 = 2.5, which is
                // enough for a half hole of up to 2.5.
                const float free =
                    std::abs(platform.MoveTargetLocalPosition().x - platform.HoleTargetLocalPosition().x) -
                    platform.halfObstacleWidth();
                EXPECT_GE(free, platform.Gfx().HalfHoleWidth() - 1e-3f)
                    << "static " << platform.PropsMP().IsStaticSibling;
            }
        }
    }
}

TEST_F(PlatformBuildTest, LaterPlatformsDrawTheirSpeedAwayFromThePlatformTwoBefore) {
    for (int run = 0; run < 10; ++run) {
        auto& rows =
            build<game::MultiPlatformSegment>("segments/z4/special_a", [](game::MultiPlatformSegment& s) {
                // Exactly four platforms per row make the index row * 4 + j valid and give
                // platforms 2 and 3 a partner two places earlier. The speed limits of 1 and 5 are
                // the ones written out in the expected ranges below.
                s.minPlatformsCount = s.maxPlatformsCount = 4;
                s.minObstaclesSpeed = 1.0f;
                s.maxObstaclesSpeed = 5.0f;
                s.flipOddObstacleInitialGfxRotationBy180 = true;
            });
        for (std::size_t row = 0; row < 3; ++row) {
            std::vector<float> speeds;
            std::vector<float> angles;
            for (std::size_t j = 0; j < 4; ++j) {
                speeds.push_back(rows.Obstacles[row * 4 + j]->Props().MovementSpeed);
                angles.push_back(rows.Obstacles[row * 4 + j]->Props().GfxRotation.InitialRotationZ);
            }
            for (std::size_t j = 2; j < 4; ++j) {
                const float s = speeds[j - 2];
                // The draw goes to the side of the earlier speed with more room. For s = 4 there
                // is 3 below and 1 above, so the range is 1 to 2.5, the far half of the lower
                // side. For s = 2 the upper side wins and the range is 2 to 3.5. At a tie, s = 3,
                // the upper side is used.
                const bool below = s - 1.0f > 5.0f - s;
                const float lo = below ? 1.0f : s;
                const float hi = below ? 1.0f + (s - 1.0f) * 0.5f : s + (5.0f - s) * 0.5f;
                EXPECT_GE(speeds[j], lo - 1e-4f);
                EXPECT_LE(speeds[j], hi + 1e-4f);
            }
            // The turn by 180 degrees falls on indices 0 and 2, the first and third platform, so
            // "odd" counts from one.
            EXPECT_FLOAT_EQ(angles[0], 180.0f);
            EXPECT_FLOAT_EQ(angles[1], 0.0f);
            EXPECT_FLOAT_EQ(angles[2], 180.0f);
        }
    }
}

using CompositeBuildTest = SegmentKindsFixture;

TEST_F(CompositeBuildTest, BetweenPositionsJoinTheSubSegmentsAtTheMiddleOfTheirCentres) {
    auto& composite = build<game::ManyInOneSegment>("segments/z5/collect_a");
    const auto& subs = composite.SubSegments();
    ASSERT_GE(subs.size(), 3u);
    std::size_t total = 0;
    for (std::size_t n = 0; n < subs.size(); ++n) {
        total += subs[n]->Obstacles.size();
        EXPECT_EQ(subs[n]->ParentManyInOne, &composite);
        const game::DashPositionBase* before = subs[n]->Obstacles.front()->DashPositionBeforeObstacle;
        if (n == 0) {
            EXPECT_EQ(before, start.get());
        } else {
            // Each bracket is a sub-segment's centre, its position plus half its height. If one
            // starts at 0 with height 10 and the next at 12 with height 6, the centres are 5 and
            // 15 and the joining position must be at 10.
            const float middle = ((subs[n - 1]->SegmentPosition.y + subs[n - 1]->Height * 0.5f) +
                                  (subs[n]->SegmentPosition.y + subs[n]->Height * 0.5f)) *
                                 0.5f;
            EXPECT_FLOAT_EQ(before->Position.y, middle);
            EXPECT_EQ(before, composite.PlayerDashPositions[n - 1].get());
        }
        for (game::ObstacleBase* obstacle : subs[n]->Obstacles) {
            // All obstacles of a sub-segment are timed from the position in front of it, not from
            // one another, so the sub-segment is passed in one go.
            EXPECT_EQ(obstacle->DashPositionBeforeObstacle, before);
        }
        // Each hole continues where the previous sub-segment's ended.
        if (n > 0) {
            // The hole target of the previous sub-segment's last obstacle is handed on as the
            // starting value of this one, which keeps the path of holes connected across the join.
            EXPECT_EQ(subs[n]->OverrideInitialNormHoleTargetPositionX,
                      subs[n - 1]->Obstacles.back()->Props().NormalizedHoleTargetPositionX);
        }
    }
    EXPECT_EQ(composite.Obstacles.size(), total);
    EXPECT_EQ(composite.PlayerDashPositions.size(), subs.size());  // the middles, then the last
    EXPECT_TRUE(composite.PlayerDashPositions.back()->IsLastDashPositionForSegment);
    // Sub-segments listing the same speed curves move with the same one.
    std::set<std::string> curves;
    // Curves are compared by content, not by address: the key count and the value at 0.25 make a
    // text, and the set keeps distinct texts. A single entry means that every obstacle in the
    // composite moves alike.
    for (game::ObstacleBase* obstacle : composite.Obstacles) {
        ASSERT_NE(obstacle->Props().SpeedInterpolationCurve, nullptr);
        const engine::Curve& keys = obstacle->Props().SpeedInterpolationCurve->AnimationCurve();
        curves.insert(std::to_string(keys.keys().size()) + ":" + std::to_string(keys.evaluate(0.25f)));
    }
    EXPECT_EQ(curves.size(), 1u);
}

TEST_F(CompositeBuildTest, InheritedPositionsBecomeTheCompositesAndOnlyItsOwnLastIsLast) {
    auto& composite = build<game::ManyInOneSegment>("segments/z5/special_a");
    std::size_t inherited = 0;
    for (const game::SegmentBase* sub : composite.SubSegments()) {
        // Sums the positions the sub-segments made themselves. The composite must list all of them
        // and add one of its own at the end.
        inherited += sub->PlayerDashPositions.size();
    }
    ASSERT_EQ(composite.PlayerDashPositions.size(), inherited + 1);
    for (std::size_t i = 0; i < composite.PlayerDashPositions.size(); ++i) {
        // Inherited positions have to name the composite as their segment, and a sub-segment's own
        // final position must lose its last mark. Otherwise the segment would count as finished
        // halfway through.
        EXPECT_EQ(composite.PlayerDashPositions[i]->RelatedSegment, &composite);
        EXPECT_EQ(composite.PlayerDashPositions[i]->IsLastDashPositionForSegment,
                  i + 1 == composite.PlayerDashPositions.size());
        if (i > 0) {
            // The list must run upwards in height; equal heights are allowed where two positions
            // meet.
            EXPECT_GE(composite.PlayerDashPositions[i]->Position.y,
                      composite.PlayerDashPositions[i - 1]->Position.y);
        }
    }
    EXPECT_TRUE(composite.DisableCollidersOnSideGravitation());
}

TEST_F(CompositeBuildTest, WithoutJoiningTheWholeCompositeIsTimedFromThePositionBelowIt) {
    auto& composite = build<game::ManyInOneSegment>("segments/z5/collect_a", [](game::ManyInOneSegment& s) {
        // With this off, no joining positions are made. All obstacles, in whichever sub-segment,
        // are timed from the start position, and the only position left is the one that ends the
        // composite.
        s.isPlayerAbleToDashBetweenObstacles = false;
    });
    for (game::ObstacleBase* obstacle : composite.Obstacles) {
        EXPECT_EQ(obstacle->DashPositionBeforeObstacle, start.get());
    }
    EXPECT_EQ(composite.PlayerDashPositions.size(), 1u);
}

TEST_F(CompositeBuildTest, PoolsCountEveryEntryOfTheSpawnOrder) {
    auto& composite = build<game::ManyInOneSegment>("segments/z5/special_a", [](game::ManyInOneSegment& s) {
        s.minObstaclesCount = s.maxObstaclesCount = 2;  // uses two entries, counts all five
    });
    // A composite mixes obstacle templates, so one pool size cannot describe it and -1 is
    // returned. The sizes are read per obstacle template from PoolSizesByObstacles instead.
    EXPECT_EQ(composite.GetPoolsSize(), -1);
    // Two different sub-segments fill the five entries of the order, one four times and the other
    // once. The counts cover the whole order although this build uses just two entries.
    EXPECT_EQ(composite.SubSegmentInstancesCounts(), (std::vector<int>{4, 1}));
    int spears = 0;
    for (const auto& [original, size] : composite.PoolSizesByObstacles()) {
        if (original->name() == "obstacles/gravity_spear") {
            spears = size;
        }
    }
    EXPECT_EQ(spears, 2 * 4);  // subs/gravity_spears: 2 spears, four times in the order
    EXPECT_EQ(composite.SubSegments().size(), 2u);
}

TEST_F(CompositeBuildTest, ThePiecesSlideInOneByOneWhileTheCompositeStaysPut) {
    engine::GameObject& object =
        library.loadTemplate("segments/z5/collect_b")
            ->instantiate(glm::vec3(0.0f, 3.0f, 0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    auto& composite = *object.getComponent<game::ManyInOneSegment>();
    // Initialized directly here, with no position before it, so that the test can watch the frames
    // that follow.
    composite.Init(true, true, nullptr);
    const auto& pieces = composite.SubSegments();
    ASSERT_GE(pieces.size(), 3u);
    std::vector<float> highest(pieces.size(), 0.0f);
    float moved = 0.0f;
    for (int frame = 0; frame < 60 * 5; ++frame) {
        driver.step();
        // Keeps the largest distance over all 300 frames, so even a short movement of the
        // composite would show in the exact zero check below.
        moved = std::max(moved, glm::length(composite.transform().position() - composite.SegmentPosition));
        for (std::size_t n = 0; n < pieces.size(); ++n) {
            // Measures how far a piece is above its own resting place and keeps the peak. The peak
            // must come close to the starting offset; the tolerance of 0.1 allows for sampling
            // after a step, when the piece may already have moved a little.
            highest[n] =
                std::max(highest[n], pieces[n]->transform().position().y - pieces[n]->SegmentPosition.y);
        }
    }
    EXPECT_EQ(moved, 0.0f);
    EXPECT_EQ(composite.SegmentPosition, glm::vec3(0.0f, 3.0f, 0.0f));
    for (std::size_t n = 0; n < pieces.size(); ++n) {
        EXPECT_NEAR(highest[n], game::SegmentBase::INITIAL_POSITION_OFFSET_AMOUNT, 0.1f) << "piece " << n;
        // After five seconds every piece must be exactly at rest, not merely near it, because the
        // end position is compared without a tolerance.
        EXPECT_EQ(pieces[n]->transform().position(), pieces[n]->SegmentPosition) << "piece " << n;
    }
}

TEST_F(CompositeBuildTest, EachObstacleReportsThePieceThatHoldsItAsItsDirectSegment) {
    auto& composite = build<game::ManyInOneSegment>("segments/z5/collect_a");
    for (game::ObstacleBase* obstacle : composite.Obstacles) {
        // Segment now names the composite for every obstacle, so GetDirectSegment cannot just
        // return that field: it has to find the piece whose list contains the obstacle.
        obstacle->Segment = &composite;  // as the spawner sets it
    }
    for (game::SegmentBase* piece : composite.SubSegments()) {
        for (game::ObstacleBase* obstacle : piece->Obstacles) {
            EXPECT_EQ(obstacle->GetDirectSegment(), piece);
        }
    }
}

TEST_F(CompositeBuildTest, ObstaclesDestroyedThroughTheCompositeLeaveNoSubSegmentList) {
    auto& composite = build<game::ManyInOneSegment>("segments/z5/collect_a");
    game::SegmentBase* sub = composite.SubSegments().front();
    game::ObstacleBase* first = composite.Obstacles.front();
    // The same obstacle is listed twice, by the composite and by its sub-segment. This has to hold
    // first, or the check after the removal would prove nothing.
    ASSERT_EQ(sub->Obstacles.front(), first);
    composite.DestroyObstacle(first);
    // The pointer is only compared, not followed, as the obstacle is being destroyed. An entry
    // left in the sub-segment's list would point to an object that no longer exists.
    EXPECT_TRUE(std::find(sub->Obstacles.begin(), sub->Obstacles.end(), first) == sub->Obstacles.end());
    // Runs a frame after the removal, so that the remaining pieces update once without the
    // destroyed obstacle.
    driver.step();
}

}  // namespace
