// The rules that tell the segment kinds apart, without building a course: how spear sides are chosen
// (within a segment, and across segments for gravity spears), the side pull's range, the laser and closing
// walls' phase limits, the multi-platform pools and platform counts, and a composite's interpolation
// bookkeeping.

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/HeadlessDriver.h"
#include "engine/Random.h"
#include "engine/Transform.h"
#include "level/GravitySpearSegment.h"
#include "level/LaserSegment.h"
#include "level/ManyInOneSubSegmentInformation.h"
#include "level/MultiPlatformSegment.h"
#include "level/SpearSegment.h"
#include "run/Player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::ScreenSide;
constexpr ScreenSide L = ScreenSide::Left;
constexpr ScreenSide R = ScreenSide::Right;

// Gives each test a bare engine without content and makes segments by adding a component to a new
// object. The side that gravity spears remember is static and outlives the engine, so constructor
// and destructor both reset it; otherwise a result would depend on which test ran before.
class SegmentKindRulesTest : public testing::Test {
public:
    engine::Engine engine;
    engine::HeadlessDriver driver{engine};

    SegmentKindRulesTest() {
        engine::Random::game().setSeed(11);
        game::GravitySpearSegment::ResetPreviousScreenSide();
    }
    ~SegmentKindRulesTest() override { game::GravitySpearSegment::ResetPreviousScreenSide(); }

    // Sets the fields straight on the component, so a test can ask the getters for sides, speeds
    // and counts without a build. ObstaclesCount is the length of the chain over which they
    // interpolate.
    template <class T>
    T& segment(int obstaclesCount = 4) {
        T& made = engine::GameObject::create("Segment").addComponent<T>();
        made.ObstaclesCount = obstaclesCount;
        // Init (where a test needs it) then builds nothing: there is no obstacle template.
        made.minObstaclesCount = made.maxObstaclesCount = 0;
        return made;
    }
    // The sides of a chain of count spears, each fed the previous one's side (0 before the first).
    static std::vector<ScreenSide> sides(game::SpearSegment& spears, int count) {
        std::vector<ScreenSide> out;
        // Zero is not a side: a spawnScreenSide of 0 throws in a test below. A correct first side
        // therefore cannot have been copied from this argument.
        ScreenSide previous = static_cast<ScreenSide>(0);
        for (int i = 0; i < count; ++i) {
            previous = spears.GetObstacleSide(i, 0.0f, previous);
            out.push_back(previous);
        }
        return out;
    }
    // Makes the ship on the first call and moves the same one afterwards. Call it before the Init
    // and the first side query of a segment that starts from the ship.
    void shipAt(float x) {
        if (ship_ == nullptr) {
            engine::GameObject& object = engine::GameObject::create("Ship");
            ship_ = &object.addComponent<game::Player>();
        }
        ship_->transform().setPosition({x, 0.0f, 0.0f});
    }

private:
    game::Player* ship_ = nullptr;
};

TEST_F(SegmentKindRulesTest, SpearSidesFollowTheSpawnSide) {
    auto& spears = segment<game::SpearSegment>();
    spears.spawnScreenSide = ScreenSide::CycleLeftFirst;
    EXPECT_EQ(sides(spears, 4), (std::vector<ScreenSide>{L, R, L, R}));
    spears.spawnScreenSide = ScreenSide::CycleRightFirst;
    EXPECT_EQ(sides(spears, 4), (std::vector<ScreenSide>{R, L, R, L}));
    spears.spawnScreenSide = ScreenSide::Left;
    EXPECT_EQ(sides(spears, 4), (std::vector<ScreenSide>{L, L, L, L}));
    spears.spawnScreenSide = ScreenSide::Right;
    EXPECT_EQ(sides(spears, 4), (std::vector<ScreenSide>{R, R, R, R}));

    // Cycle: a random first side, then alternating; both first sides occur.
    spears.spawnScreenSide = ScreenSide::Cycle;
    int leftFirst = 0;
    for (int run = 0; run < 40; ++run) {
        // The chain starts again at index 0 and draws a new first side. Comparing neighbours, then
        // spears two apart, proves the alternation whichever side was drawn.
        const std::vector<ScreenSide> got = sides(spears, 4);
        EXPECT_NE(got[0], got[1]);
        EXPECT_EQ(got[0], got[2]);
        EXPECT_EQ(got[1], got[3]);
        leftFirst += got[0] == L ? 1 : 0;
    }
    EXPECT_GT(leftFirst, 0);
    EXPECT_LT(leftFirst, 40);

    // Random: every spear its own coin flip (a repeat shows it does not alternate).
    spears.spawnScreenSide = ScreenSide::Random;
    const std::vector<ScreenSide> random = sides(spears, 40);
    EXPECT_NE(std::adjacent_find(random.begin(), random.end()), random.end());
}

TEST_F(SegmentKindRulesTest, AnUnknownSpawnSideStopsTheBuild) {
    auto& spears = segment<game::SpearSegment>();
    spears.spawnScreenSide = static_cast<ScreenSide>(7);
    try {
        (void)spears.GetObstacleSide(0, 0.0f, L);
        FAIL() << "no error";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Unknown ScreenSide: 7");
    }
    auto& gravity = segment<game::GravitySpearSegment>();
    gravity.spawnScreenSide = static_cast<ScreenSide>(0);
    EXPECT_THROW((void)gravity.GetObstacleSide(1, 0.0f, L), std::invalid_argument);
}

TEST_F(SegmentKindRulesTest, GravitySpearsStartAwayFromTheShipAndAlternateAcrossSegments) {
    struct Case {
        float shipX;
        bool reversed;
        ScreenSide first;
    };
    // A ship at x 2 is right of the centre, so the first spear is on the left; reversed, on the
    // right. At 0.0005 the ship counts as centred, like 0, and the side is R. At -0.5 the plain
    // answer would be R, and the reversal makes it L.
    for (const Case& c : {Case{2.0f, false, L}, Case{2.0f, true, R}, Case{-2.0f, false, R},
                          Case{0.0005f, false, R}, Case{0.0f, false, R}, Case{-0.5f, true, L}}) {
        shipAt(c.shipX);
        auto& first = segment<game::GravitySpearSegment>();
        first.spawnScreenSide = ScreenSide::Cycle;
        first.IsReversed = c.reversed;
        first.Init(true, false, nullptr);  // first in its group
        (void)first.GetObstacleSide(0, 0.0f, L);
        // The side passed in is L in all six cases while the results differ, so the ship and the
        // reversal decide. The call stored its answer in the static read here.
        EXPECT_EQ(game::GravitySpearSegment::PreviousScreenSide(), c.first) << "ship at " << c.shipX;
    }

    // A segment that is not first in its group continues from the last gravity spear.
    shipAt(2.0f);
    auto& a = segment<game::GravitySpearSegment>();
    // The last case above left L behind. Continuing from it would give R first; the L expected
    // here shows that a segment first in its group starts from the ship again.
    a.Init(true, false, nullptr);
    EXPECT_EQ(sides(a, 3), (std::vector<ScreenSide>{L, R, L}));
    auto& b = segment<game::GravitySpearSegment>();
    // The chain of a ended on L, so with the first flag false this one opens with R, and the ship
    // at x 2 has no say.
    b.Init(false, false, nullptr);
    EXPECT_EQ(sides(b, 2), (std::vector<ScreenSide>{R, L}));

    // Random leaves the alternation alone; fixed sides are remembered.
    auto& random = segment<game::GravitySpearSegment>();
    random.spawnScreenSide = ScreenSide::Random;
    (void)sides(random, 5);
    EXPECT_EQ(game::GravitySpearSegment::PreviousScreenSide(), L);
    auto& right = segment<game::GravitySpearSegment>();
    right.spawnScreenSide = ScreenSide::Right;
    (void)sides(right, 1);
    EXPECT_EQ(game::GravitySpearSegment::PreviousScreenSide(), R);
}

TEST_F(SegmentKindRulesTest, BeforeAnyGravitySpearTheFirstFlipGivesLeft) {
    auto& spears = segment<game::GravitySpearSegment>();
    spears.spawnScreenSide = ScreenSide::CycleRightFirst;  // not first in a group: it continues
    EXPECT_EQ(spears.GetObstacleSide(0, 0.0f, R), L);
    // The call above stored L and the next flip would give R, hence the reset. R was passed before
    // and L is passed now with the same answer, so the argument plays no part.
    game::GravitySpearSegment::ResetPreviousScreenSide();
    EXPECT_EQ(spears.GetObstacleSide(3, 0.0f, L), L);
}

TEST_F(SegmentKindRulesTest, SideGravitationSpeedRisesAlongTheChainWithinItsRange) {
    auto& spears = segment<game::GravitySpearSegment>(5);
    spears.sideGravitationSpeed = 0.5f;
    spears.minSideGravitationSpeedInterpolation = 0.0f;
    spears.maxSideGravitationSpeedInterpolation = 4.0f;
    // Spear i of five sits at i / 4 of the ramp and gets 0.5 + 4 * i / 4: 0.5 at the start, 4.5 at
    // index 4.
    const std::vector<float> expected{0.5f, 1.5f, 2.5f, 3.5f, 4.5f};
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(spears.GetSideGravitationSpeed(i), expected[static_cast<std::size_t>(i)]) << i;
    }
    spears.maxSideGravitationSpeedInterpolation = 14.0f;
    EXPECT_FLOAT_EQ(spears.GetSideGravitationSpeed(4), 10.0f);
    spears.sideGravitationSpeed = -3.0f;
    spears.maxSideGravitationSpeedInterpolation = 0.0f;
    EXPECT_FLOAT_EQ(spears.GetSideGravitationSpeed(0), 0.0f);
}

TEST_F(SegmentKindRulesTest, LaserAndClosingPhasesStayInsideTheirKindsLimits) {
    auto& laser = segment<game::LaserSegment>(5);
    for (int i = 0; i < 50; ++i) {
        const float on = laser.GetLaserActivatedDuration(i % 5);
        const float off = laser.GetLaserDeactivatedDuration(i % 5);
        EXPECT_GE(on, 1.25f);
        EXPECT_LE(on, 2.0f);
        EXPECT_GE(off, 1.25f);
        EXPECT_LE(off, 1.5f);
    }
    struct Case {
        float off;
        float laserGives;
        float closingGives;
    };
    auto& closing = segment<game::ClosingStandardSegment>(5);
    // Both kinds cut the time at 5, but the laser's floor is 0.75 and the closing wall's 0.25. So
    // 0.5 is raised for the laser and kept for the closing wall, 0.1 is raised for both, 7 is cut
    // for both and 1 passes unchanged.
    for (const Case& c : {Case{0.5f, 0.75f, 0.5f}, Case{0.1f, 0.75f, 0.25f}, Case{7.0f, 5.0f, 5.0f},
                          Case{1.0f, 1.0f, 1.0f}}) {
        // The cast gives both pointers one type, which the braced list needs. Equal minimum and
        // maximum take the random draw out.
        for (game::LaserSegment* kind : {&laser, static_cast<game::LaserSegment*>(&closing)}) {
            kind->minLaserDeactivatedDuration = kind->maxLaserDeactivatedDuration = c.off;
            kind->minLaserActivatedDuration = kind->maxLaserActivatedDuration = c.off;
        }
        EXPECT_FLOAT_EQ(laser.GetLaserDeactivatedDuration(0), c.laserGives) << c.off;
        EXPECT_FLOAT_EQ(closing.GetLaserDeactivatedDuration(0), c.closingGives) << c.off;
        // On (closed) times share one lower limit.
        EXPECT_FLOAT_EQ(laser.GetLaserActivatedDuration(0), closing.GetLaserActivatedDuration(0)) << c.off;
    }
    // Interpolated off times along the chain: 1 .. 0 over five walls, cut at the laser's 0.75.
    laser.minLaserDeactivatedDuration = laser.maxLaserDeactivatedDuration = 1.0f;
    laser.minLaserDeactivatedDurationInterpolation = -1.0f;
    EXPECT_FLOAT_EQ(laser.GetLaserDeactivatedDuration(0), 1.0f);
    // 1 - 1 / 4 = 0.75 lands just on the limit; wall 4 would come to 0 and is raised to the same
    // 0.75.
    EXPECT_FLOAT_EQ(laser.GetLaserDeactivatedDuration(1), 0.75f);
    EXPECT_FLOAT_EQ(laser.GetLaserDeactivatedDuration(4), 0.75f);
}

TEST_F(SegmentKindRulesTest, MultiPlatformPoolsCountEveryPlatformAndStaticOfTheLargestSegment) {
    using S = game::StaticMultiplatformObstacleType;
    auto& platforms = segment<game::MultiPlatformSegment>();
    // The pool follows this maximum and not the 4 obstacles the segment has now. 15 is three
    // platforms in each of five rows; LeftAndRight adds two statics a row, 5 * (3 + 2) = 25, and
    // LeftOnly one, 5 * (3 + 1) = 20.
    platforms.maxObstaclesCount = 5;
    struct Case {
        S type;
        int size;
    };
    for (const Case& c :
         {Case{S::NoStaticPlatforms, 15}, Case{S::LeftAndRight, 25}, Case{S::LeftOrRightOrBoth, 20},
          Case{S::LeftOnly, 20}, Case{S::RightOnly, 20}, Case{S::LeftOrRight, 20}}) {
        platforms.staticMultiplatformObstacleType = c.type;
        EXPECT_EQ(platforms.GetPoolsSize(), c.size) << static_cast<int>(c.type);
    }
    platforms.staticMultiplatformObstacleType = static_cast<S>(9);
    try {
        (void)platforms.GetPoolsSize();
        FAIL() << "no error";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Uknown StaticMultiplatformObstacleType: 9");
    }
}

TEST_F(SegmentKindRulesTest, PlatformCountsRoundHalvesToEvenAndStayInRange) {
    auto& platforms = segment<game::MultiPlatformSegment>(3);
    struct Case {
        int base;
        int delta;
        int expectedMiddle;  // at the middle row, base + delta / 2
    };
    // 2 + 0.5 = 2.5 gives 2; 3 + 0.5 = 3.5 gives 4; 9 + 3 = 12 is cut to 10; 1 - 2 = 0 is raised to 1.
    for (const Case& c : {Case{2, 1, 2}, Case{3, 1, 4}, Case{9, 6, 10}, Case{1, -4, 1}}) {
        // Equal ends fix the base. The delta goes to the end its sign belongs to, with 0 at the
        // other: -4 becomes the range -4..0 and 6 the range 0..6. Row 1 of three lies halfway, so
        // half the delta is added before rounding.
        platforms.minPlatformsCount = platforms.maxPlatformsCount = c.base;
        platforms.minPlatformsCountInterpolation = std::min(0, c.delta);
        platforms.maxPlatformsCountInterpolation = std::max(0, c.delta);
        EXPECT_EQ(platforms.GetPlatformsCount(1), c.expectedMiddle) << c.base << " + " << c.delta;
    }
    platforms.minPlatformsCountInterpolation = platforms.maxPlatformsCountInterpolation = 0;
    platforms.minPlatformsCount = 1;
    platforms.maxPlatformsCount = 3;
    std::vector<int> seen(4, 0);
    for (int i = 0; i < 200; ++i) {
        // at() throws on a count above 3, so a draw out of range fails the test instead of writing
        // past the four slots.
        ++seen.at(static_cast<std::size_t>(platforms.GetPlatformsCount(0)));
    }
    EXPECT_EQ(seen[0], 0);
    EXPECT_GT(seen[1], 0);
    EXPECT_GT(seen[3], 0);  // both ends of the range are drawn
}

TEST(ManyInOneSubSegmentInformation, InterpolationRunsAcrossEveryInstanceOfATemplate) {
    // Spawn order [0, 1, 0]: template 0 (4..6 obstacles) occurs twice.
    game::ManyInOneSubSegmentInformation first(2, 4, 6);
    // Two instances average (4 + 6) / 2 = 5. None is built yet, so the index offset is 0, and the
    // count offset holds the other instance's 5; the current instance is left out of it.
    EXPECT_EQ(first.GetObstacleIndexOffset(), 0);
    EXPECT_EQ(first.GetObstaclesCountOffset(), 5);  // the instance to come counts as the average
    first.UpdateSubSegmentInformation(6);
    EXPECT_EQ(first.GetObstacleIndexOffset(), 6);
    // Now 6 are built and no instance follows the current one, so both offsets are 6: the real
    // count has replaced the average.
    EXPECT_EQ(first.GetObstaclesCountOffset(), 6);
    // The average is an integer division.
    game::ManyInOneSubSegmentInformation odd(3, 3, 4);
    EXPECT_EQ(odd.averageObstaclesCount, 3);
    EXPECT_EQ(odd.GetObstaclesCountOffset(), 6);
}

}  // namespace
