// A segment built once the pools are warm (its walls' pivots and visuals handed back by an earlier one)
// behaves exactly as one built on fresh pools: same wall positions, pivots, speeds and directions, and
// the same dash positions, at the start and after its walls have moved for a while.

#include "level/PoolManager.h"
#include "level/SegmentKindsFixture.h"
#include "world/ObstacleGFXBase.h"

#include <glm/gtc/quaternion.hpp>

#include <vector>

namespace leveltest {
namespace {

// What the ship meets of one built segment, as numbers in a fixed order.
struct Course {
    std::vector<float> numbers;
    void add(glm::vec3 v) { numbers.insert(numbers.end(), {v.x, v.y, v.z}); }
    void add(glm::quat q) { numbers.insert(numbers.end(), {q.w, q.x, q.y, q.z}); }
};

class SegmentReuseTest : public SegmentKindsFixture {
public:
    // Builds the template from the same seed and start, activates each wall with its own lead time,
    // reads it at the start and after a second of motion, then removes it and lets the removal finish.
    Course fly(const std::string& name) {
        engine::Random::game().setSeed(11);
        game::GravitySpearSegment::ResetPreviousScreenSide();
        start = std::make_shared<game::IdleDashPosition>(glm::vec3(0.0f), false, false, nullptr);
        spawner->setLastDashPosition(start);
        game::SegmentBase& segment = build(name);
        Course course;
        const auto read = [&] {
            for (const game::ObstacleBase* wall : segment.Obstacles) {
                course.add(wall->transform().position());
                course.add(wall->transform().rotation());
                if (const engine::Transform* pivot = wall->RotationTransform()) {
                    course.add(pivot->localPosition());
                    course.add(pivot->localRotation());
                }
                course.numbers.push_back(wall->Props().MovementSpeed);
                course.numbers.push_back(wall->Props().MovementDirection);
                course.add(wall->Gfx().transform().position());
                course.numbers.push_back(wall->Gfx().HoleWidth());
            }
            for (const game::DashPositionPtr& dash : segment.PlayerDashPositions) {
                course.add(dash->Position);
            }
        };
        read();
        float lead = 1.0f;
        for (game::ObstacleBase* wall : segment.Obstacles) {
            wall->PrepareForActivation(lead);
            wall->Activate();
            lead += 0.5f;
        }
        driver.step(60);
        read();
        segment.DestroySelf();
        driver.step(2);
        return course;
    }
};

TEST_F(SegmentReuseTest, ASegmentOnWarmPoolsMeetsTheShipAsOneOnFreshPools) {
    for (const char* name : {"segments/z1/collect_a", "segments/z2/fast_a", "segments/z3/slow_b",
                             "segments/z4/collect_a", "segments/z4/fast_a", "segments/z4/special_b"}) {
        SCOPED_TRACE(name);
        game::PoolManager::ClearInactiveObjects();
        driver.step();
        const Course fresh = fly(name);
        // The first build's pivots came back: the second one is built on them.
        ASSERT_GT(game::PoolManager::GetInactivePoolSize("Obstacle pivot"), 0);
        const Course reused = fly(name);
        ASSERT_EQ(reused.numbers.size(), fresh.numbers.size());
        // Two fresh builds of a platform row already differ in the last places (the second runs later on
        // the game clock); state left over from a first build differs by far more.
        for (std::size_t i = 0; i < fresh.numbers.size(); ++i) {
            EXPECT_NEAR(reused.numbers[i], fresh.numbers[i], 1e-3f) << "number " << i;
        }
    }
}

}  // namespace
}  // namespace leveltest
