// The course of standard segments flown by the test pilot: every zone's standard templates, 200 segments
// each, without a death; and a pilot that dashes as soon as the ship rests dies at the first moving wall.

#include "level/CourseFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using leveltest::CourseFixture;

// One parameter of the suite: the templates that are flown together, and the name that labels the
// result.
struct Zone {
    const char* name;
    std::vector<std::string> templates;
};

std::vector<Zone> standardZones() {
    return {
        {"Drift",
         {"segments/z1/collect_a", "segments/z1/collect_b", "segments/z1/fast_a", "segments/z1/fast_b",
          "segments/z1/slow_a", "segments/z1/slow_b", "segments/z1/special_a", "segments/z1/special_b",
          "segments/z1/sprint"}},
        {"Spires",
         {"segments/z2/collect_a", "segments/z2/collect_b", "segments/z2/slow_a", "segments/z2/slow_b"}},
        {"Arcade",
         {"segments/arcade/endurance_a", "segments/arcade/endurance_b", "segments/arcade/power_up"}},
        {"Opening",
         {"segments/tutorial/tap_to_dash", "segments/tutorial/through_the_gap",
          "segments/tutorial/moving_gap", "segments/start/all", "segments/shared/goal_message"}},
    };
}

// CourseFixture brings the course and the pilot, and the second base brings the parameter.
// HastyPilotTest joins the same fixture to a plain test.
class StandardCourseTest : public CourseFixture, public ::testing::TestWithParam<Zone> {};

TEST_P(StandardCourseTest, ThePilotPassesTwoHundredSegmentsWithoutDying) {
    use(GetParam().templates);
    start();
    const int completed = fly(200, 60 * 60 * 30);
    EXPECT_FALSE(dead()) << "died after " << completed << " segments at y " << shipY();
    // A living ship is not enough: a pilot that gets stuck before segment 200 passes the check
    // above and fails here.
    EXPECT_EQ(completed, 200);
}

INSTANTIATE_TEST_SUITE_P(Zones, StandardCourseTest, ::testing::ValuesIn(standardZones()),
                         [](const ::testing::TestParamInfo<Zone>& zone) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and wants them unique, so a zone name must not contain
                             // spaces.
                             return std::string(zone.param.name);
                         });

class HastyPilotTest : public CourseFixture, public ::testing::Test {};

TEST_F(HastyPilotTest, APilotThatDashesAsSoonAsTheShipRestsDies) {
    use({"segments/z1/fast_a"});
    start();
    // The frame limit, 3600, ends the loop if the ship survives, and the final check then fails.
    for (int frame = 0; frame < 60 * 60 && !dead(); ++frame) {
        if (!ship->IsDashing()) {
            // Tapping whenever the ship is not dashing means it never waits for a gap.
            game::PlayerInput::tap();
        }
        driver.step();
    }
    EXPECT_TRUE(dead());
}

}  // namespace
