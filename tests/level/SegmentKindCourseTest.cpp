// Courses of segment kinds flown by the test pilot: 100 segments of each kind, dealt from its templates,
// without a death. The pilot reads where an obstacle's gap will be from its motion, when a closing wall's
// gap is open from its cycle, and when a row's platforms leave the ship's line free from their motion
// (bounces, wraps, the row's swing); it dashes on from the height the segment timed its walls for. Each
// course opens with the goal-message stretch (two still walls), as a run does, so that the ship's opening
// dash, which no pilot times, crosses nothing that moves.

#include "level/CourseFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using leveltest::CourseFixture;

struct Kind {
    const char* name;
    std::vector<std::string> templates;
};

std::vector<Kind> kinds() {
    return {
        {"Spear", {"segments/z2/fast_a", "segments/z2/fast_b"}},
        {"DoubleSpear", {"segments/z2/special_a", "segments/z2/special_b"}},
        {"Closing", {"segments/z4/fast_a", "segments/z4/fast_b", "segments/z4/sprint"}},
        {"GravitySpear", {"segments/z3/special_a", "segments/z3/special_b"}},
        {"GravityField",
         {"segments/z3/collect_a", "segments/z3/collect_b", "segments/z3/slow_a", "segments/z3/slow_b",
          "segments/z3/sprint"}},
        {"Laser",
         {"segments/z4/collect_a", "segments/z4/collect_b", "segments/z4/slow_a", "segments/z4/slow_b"}},
        {"ManyInOne",
         {"segments/z5/collect_a", "segments/z5/collect_b", "segments/arcade/complex_endurance_a",
          "segments/arcade/complex_endurance_b"}},
        {"MultiPlatform",
         {"segments/z4/special_a", "segments/z4/special_b", "segments/arcade/complex_risk_a",
          "segments/arcade/complex_risk_b"}},
        {"ScrollingPlatforms", {"segments/z5/fast_a", "segments/z5/fast_b"}},
        {"RotatingPlatforms", {"segments/z5/slow_a", "segments/z5/slow_b"}},
    };
}

class KindCourseTest : public CourseFixture, public ::testing::TestWithParam<Kind> {};

TEST_P(KindCourseTest, ThePilotPassesAHundredSegmentsWithoutDying) {
    use({"segments/shared/goal_message"});
    start();
    use(GetParam().templates);
    const int completed = fly(101, 60 * 60 * 20);
    EXPECT_FALSE(dead()) << "died at y " << shipY();
    EXPECT_EQ(completed, 101);
}

INSTANTIATE_TEST_SUITE_P(SegmentKinds, KindCourseTest, ::testing::ValuesIn(kinds()),
                         [](const ::testing::TestParamInfo<Kind>& kind) {
                             return std::string(kind.param.name);
                         });

}  // namespace
