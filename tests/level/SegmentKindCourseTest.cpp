// Courses of segment kinds flown by the test pilot: 100 segments of each kind, dealt from its templates
// (every zone's, the arcade's and the shared interrupts), without a death, on a few of the course benchmark's
// seeds (its table flies ten). The pilot reads where an obstacle's gap will be from its motion, when a
// closing wall's gap is open from its cycle, and when a row's platforms leave the ship's line free from their
// motion (bounces, wraps, the row's swing); it dashes on from the height the segment timed its walls for, and
// into a gravity spear's hold only when every hold after it can be left in turn. Each course opens with the
// goal-message stretch (two still gravity fields), as a run does, so that the ship's opening dash, which no
// pilot times, crosses nothing that moves. Each zone's templates are also flown in turn, one kind after
// another.

#include "level/CourseFixture.h"
#include "level/CourseKinds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace {

using leveltest::CourseFixture;
using leveltest::CourseKind;

class KindCourseTest : public CourseFixture, public ::testing::TestWithParam<std::tuple<CourseKind, int>> {};

TEST_P(KindCourseTest, ThePilotPassesAHundredSegmentsWithoutDying) {
    const auto& [kind, series] = GetParam();
    engine::Random::game().setSeed(leveltest::courseSeed(series));
    use({"segments/shared/goal_message"});
    start();
    use(kind.templates);
    const int completed = fly(101, 60 * 60 * 20);
    EXPECT_FALSE(dead()) << "died after " << completed << " segments at y " << shipY();
    EXPECT_EQ(completed, 101);
}

INSTANTIATE_TEST_SUITE_P(SegmentKinds, KindCourseTest,
                         ::testing::Combine(::testing::ValuesIn(leveltest::courseKinds()),
                                            ::testing::Values(0, 2, 5)),
                         [](const ::testing::TestParamInfo<std::tuple<CourseKind, int>>& course) {
                             return std::string(std::get<0>(course.param).name) + "_seed" +
                                    std::to_string(std::get<1>(course.param));
                         });

// Each campaign zone's templates dealt in turn: a gravity field or spear leaves the ship off the centre line,
// and every kind after it must still be passable from there.
class ZoneCourseTest : public CourseFixture, public ::testing::TestWithParam<CourseKind> {};

TEST_P(ZoneCourseTest, ThePilotPassesAHundredSegmentsOfTheZoneWithoutDying) {
    engine::Random::game().setSeed(leveltest::courseSeed(0));
    use({"segments/shared/goal_message"});
    start();
    use(GetParam().templates);
    const int completed = fly(101, 60 * 60 * 20);
    EXPECT_FALSE(dead()) << "died after " << completed << " segments at y " << shipY();
    EXPECT_EQ(completed, 101);
}

INSTANTIATE_TEST_SUITE_P(Zones, ZoneCourseTest, ::testing::ValuesIn(leveltest::courseZones()),
                         [](const ::testing::TestParamInfo<CourseKind>& zone) {
                             return std::string(zone.param.name);
                         });

// A course flown in a later world of the process (as a player's runs follow one another in one sitting) is
// the course a fresh process flies: nothing that the worlds before left behind (their gravity spears' sides,
// pools, dash) reaches it. The gravity-spear course between ends its spears' zig-zag on the side that a
// fresh process does not start from.
TEST(CourseAfterCourseTest, ALaterWorldFliesTheSameCourseAsTheFirst) {
    const auto& kinds = leveltest::courseKinds();
    const auto kind = [&kinds](const std::string& name) -> const CourseKind& {
        return *std::find_if(kinds.begin(), kinds.end(),
                             [&name](const CourseKind& k) { return name == k.name; });
    };
    const auto flown = [](const CourseKind& course, int segments) {
        CourseFixture world;
        engine::Random::game().setSeed(leveltest::courseSeed(5));
        world.use({"segments/shared/goal_message"});
        world.start();
        world.use(course.templates);
        EXPECT_EQ(world.fly(segments, 60 * 60 * 5), segments) << course.name;
        return world.passed;
    };
    const std::vector<std::string> first = flown(kind("GravityComposite"), 6);
    flown(kind("GravitySpear"), 12);
    EXPECT_EQ(flown(kind("GravityComposite"), 6), first);
}

}  // namespace
