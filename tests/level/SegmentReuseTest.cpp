// A segment built once the pools are warm (its walls, their pivots and visuals handed back by an earlier
// one) behaves exactly as one built on fresh pools: same wall positions, pivots, speeds, directions,
// limits, targets, patterns and timings, and the same dash positions, at the start, after its walls have
// moved for a while and after the ship has entered it. What held a wall in its last use lets go of it.
// A standard segment itself comes back to the segment cache and is built again as a fresh copy would be.

#include "engine/WeakHandle.h"
#include "level/PoolManager.h"
#include "level/SegmentCacheController.h"
#include "level/SegmentKindsFixture.h"
#include "world/Background.h"
#include "world/ClosingStandardObstacle.h"
#include "world/DoubleSpearObstaclePart.h"
#include "world/LaserObstacle.h"
#include "world/ObstacleGFXBase.h"
#include "world/SpearObstacle.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace leveltest {
namespace {

// What the ship meets of one built segment, as numbers in a fixed order.
struct Course {
    std::vector<float> numbers;
    // What each number is, for the failure message.
    std::vector<const char*> names;
    // Its walls, compared by address only (they may be gone), and handles to them.
    std::vector<const game::ObstacleBase*> walls;
    std::vector<engine::WeakComponent<const game::ObstacleBase>> held;
    // The particle copies on its walls, by address.
    std::vector<const engine::ParticleSystem*> particles;
    const game::SegmentBase* segment = nullptr;
    engine::WeakComponent<const game::SegmentBase> heldSegment;
    void add(const char* name, float v) {
        numbers.push_back(v);
        names.push_back(name);
    }
    void add(const char* name, bool v) { add(name, v ? 1.0f : 0.0f); }
    void add(const char* name, glm::vec3 v) {
        for (int i = 0; i < 3; ++i) {
            add(name, v[i]);
        }
    }
    void add(const char* name, glm::quat q) {
        for (const float v : {q.w, q.x, q.y, q.z}) {
            add(name, v);
        }
    }
};

// A kind's own state, for the kinds that have some.
void addKindState(Course& course, game::ObstacleBase& wall) {
    if (const auto* closing = dynamic_cast<const game::ClosingStandardObstacle*>(&wall)) {
        course.add("closing->toggleOpenClosedAfterTime()", closing->toggleOpenClosedAfterTime());
        course.add("closing->targetHoleWidth()", closing->targetHoleWidth());
        course.add("closing->openHoleWidth()", closing->openHoleWidth());
        course.add("closing->closedDuration()", closing->closedDuration());
        course.add("closing->openDuration()", closing->openDuration());
    }
    if (const auto* laser = dynamic_cast<const game::LaserObstacle*>(&wall)) {
        course.add("laser->toggleLaserAfterTime()", laser->toggleLaserAfterTime());
        course.add("laser->laserActivatedDuration()", laser->laserActivatedDuration());
        course.add("laser->laserDeactivatedDuration()", laser->laserDeactivatedDuration());
        course.add("laser->leftLaserBeamStartLocalPosition()", laser->leftLaserBeamStartLocalPosition());
        course.add("laser->rightLaserBeamStartLocalPosition()", laser->rightLaserBeamStartLocalPosition());
    }
    if (const auto* spear = dynamic_cast<const game::SpearObstacle*>(&wall)) {
        course.add("spear->PropsS().ObstacleSide", static_cast<float>(spear->PropsS().ObstacleSide));
    }
    if (const auto* part = dynamic_cast<const game::DoubleSpearObstaclePart*>(&wall)) {
        course.add("part->maxDistanceToTargetPosition()", part->maxDistanceToTargetPosition());
        course.add("part->directionChanged()", part->directionChanged());
    }
}

struct ReuseCase {
    const char* name;
    bool wallsReused;  // the kind's walls come back to the segment cache
    // Readings compared: at the start, after a second of motion, after the ship entered. A platform row's
    // motion differs between the first and the second build on one engine even with its walls made new
    // each time, so only its set-up is compared.
    int readings = 3;
    // Tuning laid over the template before it builds (none: as authored).
    void (*tune)(game::SegmentBase&) = nullptr;
    // A background with gravity particles, which the gravity kinds copy onto their obstacles.
    bool gravityParticles = false;
};

// The template's name in a failure message.
void PrintTo(const ReuseCase& c, std::ostream* os) {
    *os << c.name << (c.tune != nullptr ? " tuned" : "") << (c.gravityParticles ? " with particles" : "");
}

// Walls that turn, and whose holes start shrinking when the ship enters.
void turnAndShrinkOnEntry(game::SegmentBase& segment) {
    segment.modifyHoleWidthOverTime = true;
    segment.startHoleWidthModificationWhenPlayerEntersSegment = true;
    segment.holeWidthModificationValuePerSecond = 1.0f;
    segment.holeWidthModificationMinValue = 1.5f;
    segment.rotationProperties.minRotationSpeed = 20.0f;
    segment.rotationProperties.maxRotationSpeed = 40.0f;
    segment.rotationProperties.isRotationLimited = true;
    segment.gfxRotationProperties.minRotationSpeed = 30.0f;
    segment.gfxRotationProperties.maxRotationSpeed = 30.0f;
}

// Walls whose turn switches direction along the chain, on a segment mirrored at random: the builder
// changes the segment's own rotation direction and mirroring as it goes.
void switchTurnsAndMirror(game::SegmentBase& segment) {
    segment.isXScaleReversedRandomly = true;
    for (game::SegmentRotationProperties* rotation :
         {&segment.rotationProperties, &segment.gfxRotationProperties}) {
        rotation->minRotationSpeed = 20.0f;
        rotation->maxRotationSpeed = 40.0f;
        rotation->switchRotationDirection = true;
        rotation->minPassedObstaclesForRotationDirectionSwitch = 1;
        rotation->maxPassedObstaclesForRotationDirectionSwitch = 1;
    }
}

// Each case on an engine of its own: a kind's first build is on fresh pools.
class SegmentReuseTest : public SegmentKindsFixture, public testing::WithParamInterface<ReuseCase> {
public:
    // Builds the template from the same seed and start, activates each wall with its own lead time,
    // reads it at the start, after a second of motion and after the ship entered, then removes it and
    // lets the removal finish. Through the cache, the segment comes from (and goes back to) the cache.
    Course fly(const ReuseCase& c, bool throughCache = false) {
        if (c.gravityParticles && game::Background::Instance() == nullptr) {
            engine::GameObject::create("Background")
                .addComponent<game::Background>()
                .gravityParticleSystemTemplate = library.loadTemplate("effects/gravity_field");
        }
        engine::Random::game().setSeed(11);
        game::GravitySpearSegment::ResetPreviousScreenSide();
        start = std::make_shared<game::IdleDashPosition>(glm::vec3(0.0f), false, false, nullptr);
        spawner->setLastDashPosition(start);
        game::SegmentBase& segment = throughCache ? buildThroughCache(c)
                                     : c.tune != nullptr
                                         ? build(c.name, std::function<void(game::SegmentBase&)>(c.tune))
                                         : build(c.name);
        Course course;
        course.segment = &segment;
        course.heldSegment = engine::WeakComponent<const game::SegmentBase>(&segment);
        const auto read = [&] {
            course.add("segment.transform().position()", segment.transform().position());
            course.add("segment.transform().rotation()", segment.transform().rotation());
            course.add("segment.IsReversed", segment.IsReversed);
            course.add("segment.Height", segment.Height);
            course.add("segment.rotationProperties.RotationDirection()",
                       static_cast<float>(segment.rotationProperties.RotationDirection()));
            course.add("segment.ObstaclesCount", static_cast<float>(segment.ObstaclesCount));
            course.add("segment.NormHeightForInterpolation()", segment.NormHeightForInterpolation());
            course.add("segment.HasNotifiedObstaclesPlayerEnteredSegment()",
                       segment.HasNotifiedObstaclesPlayerEnteredSegment());
            course.add("segment.PlayerDashPositionBeforeSegment == start",
                       segment.PlayerDashPositionBeforeSegment == start);
            for (game::ObstacleBase* wall : segment.Obstacles) {
                course.add("wall->transform().position()", wall->transform().position());
                course.add("wall->transform().rotation()", wall->transform().rotation());
                course.add("wall->transform().localScale()", wall->transform().localScale());
                if (const engine::Transform* pivot = wall->RotationTransform()) {
                    course.add("pivot->localPosition()", pivot->localPosition());
                    course.add("pivot->localRotation()", pivot->localRotation());
                }
                course.add("wall->Props().MovementSpeed", wall->Props().MovementSpeed);
                course.add("wall->Props().MovementDirection", wall->Props().MovementDirection);
                course.add("wall->Gfx().transform().position()", wall->Gfx().transform().position());
                course.add("wall->Gfx().HoleWidth()", wall->Gfx().HoleWidth());
                course.add("wall->InitialPosition()", wall->InitialPosition());
                course.add("wall->HoleTargetPosition()", wall->HoleTargetPosition());
                course.add("wall->MoveTargetPosition()", wall->MoveTargetPosition());
                course.add("wall->LeftMovementDistanceLimit()", wall->LeftMovementDistanceLimit());
                course.add("wall->RightMovementDistanceLimit()", wall->RightMovementDistanceLimit());
                course.add("wall->currentRotationAngle()", wall->currentRotationAngle());
                course.add("wall->currentGfxRotationAngle()", wall->currentGfxRotationAngle());
                course.add("wall->obstacleMovementDuration()", wall->obstacleMovementDuration());
                course.add("wall->ModifyHoleWidthOverTimeEnabled()", wall->ModifyHoleWidthOverTimeEnabled());
                course.add("wall->isActive()", wall->isActive());
                course.add("wall->GetDirectSegment() == &segment", wall->GetDirectSegment() == &segment);
                course.add("wall->DashPositionBeforeObstacle != nullptr",
                           wall->DashPositionBeforeObstacle != nullptr);
                course.add("static_cast<float>(wall->RelatedRenderers().size())",
                           static_cast<float>(wall->RelatedRenderers().size()));
                course.add("wall->transform().childCount()",
                           static_cast<float>(wall->transform().childCount()));
                for (const engine::ParticleSystem* particles : wall->RelatedParticleSystems()) {
                    course.add("particles->transform().position()", particles->transform().position());
                    course.add("particles->transform().rotation()", particles->transform().rotation());
                    course.add("particles->startLifetime.max", particles->startLifetime.max);
                    course.add("particles->enabled()", particles->enabled());
                    course.add("particles->isPaused()", particles->isPaused());
                }
                addKindState(course, *wall);
            }
            for (const game::DashPositionPtr& dash : segment.PlayerDashPositions) {
                course.add("dash->Position", dash->Position);
            }
        };
        read();
        for (game::ObstacleBase* wall : segment.Obstacles) {
            course.walls.push_back(wall);
            course.held.emplace_back(wall);
            for (const engine::ParticleSystem* particles : wall->RelatedParticleSystems()) {
                course.particles.push_back(particles);
            }
        }
        float lead = 1.0f;
        for (game::ObstacleBase* wall : segment.Obstacles) {
            wall->PrepareForActivation(lead);
            wall->Activate();
            lead += 0.5f;
        }
        driver.step(60);
        if (c.readings > 1) {
            read();
        }
        segment.NotifyObstaclesPlayerEnteredSegment();
        driver.step(30);
        if (c.readings > 2) {
            read();
        }
        segment.DestroySelf();
        driver.step(2);
        return course;
    }

    // As the spawner places one: from the segment cache, then tuned and built.
    game::SegmentBase& buildThroughCache(const ReuseCase& c) {
        engine::GameObject& object = game::SegmentCacheController::Instance().GetSegmentInstance(
            library.loadTemplate(c.name), glm::vec3(0.0f, 3.0f, 0.0f), nullptr);
        auto* segment = object.getComponent<game::SegmentBase>();
        EXPECT_NE(segment, nullptr) << c.name;
        if (c.tune != nullptr) {
            c.tune(*segment);
        }
        segment->Init(true, false, nullptr);
        return *segment;
    }
};

void expectSameCourse(const Course& reused, const Course& fresh) {
    ASSERT_EQ(reused.numbers.size(), fresh.numbers.size());
    for (std::size_t i = 0; i < fresh.numbers.size(); ++i) {
        EXPECT_NEAR(reused.numbers[i], fresh.numbers[i], 1e-3f) << fresh.names[i] << ", number " << i;
    }
}

TEST_P(SegmentReuseTest, ASegmentOnWarmPoolsMeetsTheShipAsOneOnFreshPools) {
    const ReuseCase& c = GetParam();
    const Course fresh = fly(c);
    // The first build's pivots came back: the second one is built on them.
    ASSERT_GT(game::PoolManager::GetInactivePoolSize("Obstacle pivot"), 0);
    const Course reused = fly(c);
    for (const auto& handle : fresh.held) {
        EXPECT_TRUE(handle.gone()) << "a handle from a wall's last use still finds it";
    }
    const bool builtOnOldWalls = std::any_of(reused.walls.begin(), reused.walls.end(), [&](auto* wall) {
        return std::find(fresh.walls.begin(), fresh.walls.end(), wall) != fresh.walls.end();
    });
    EXPECT_EQ(builtOnOldWalls, c.wallsReused);
    if (c.gravityParticles) {
        ASSERT_FALSE(fresh.particles.empty());
        EXPECT_TRUE(std::is_permutation(reused.particles.begin(), reused.particles.end(),
                                        fresh.particles.begin(), fresh.particles.end()))
            << "the second build's particles are not the first's, back from the pool";
    }
    expectSameCourse(reused, fresh);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SegmentReuseTest,
                         testing::Values(ReuseCase{"segments/z1/collect_a", true},  // plain walls
                                         ReuseCase{"segments/z1/slow_a", true, 3, turnAndShrinkOnEntry},
                                         ReuseCase{"segments/z1/special_a", true},  // shaking walls
                                         ReuseCase{"segments/z2/fast_a", true},     // spears
                                         ReuseCase{"segments/z2/special_a", true},  // double spears
                                         ReuseCase{"segments/z3/slow_b", true},     // gravity fields
                                         ReuseCase{"segments/z3/special_a", true},  // gravity spears
                                         // gravity fields carrying the background's particles
                                         ReuseCase{"segments/z3/collect_a", true, 3, nullptr, true},
                                         ReuseCase{"segments/z4/collect_a", true},     // lasers
                                         ReuseCase{"segments/z4/fast_a", true},        // closing walls
                                         ReuseCase{"segments/z4/special_b", true, 1},  // platform rows
                                         ReuseCase{"segments/z5/collect_a", true},     // walls and spears
                                         // gravity spears with their particles and lasers in one
                                         ReuseCase{"segments/z5/special_b", true, 3, nullptr, true},
                                         // closing walls and lasers in one
                                         ReuseCase{"segments/arcade/complex_endurance_a", true}),
                         [](const testing::TestParamInfo<ReuseCase>& param) {
                             std::string name = param.param.name + std::string("segments/").size();
                             if (param.param.tune != nullptr) {
                                 name += "_tuned";
                             }
                             if (param.param.gravityParticles) {
                                 name += "_particles";
                             }
                             std::replace(name.begin(), name.end(), '/', '_');
                             return name;
                         });

// The kinds whose segments the cache takes back: the next one of the template is built on the last.
class StandardSegmentReuseTest : public SegmentReuseTest {};

TEST_P(StandardSegmentReuseTest, AReusedSegmentMeetsTheShipAsAFreshOne) {
    const ReuseCase& c = GetParam();
    const Course fresh = fly(c, true);
    game::SegmentCacheController& cache = game::SegmentCacheController::Instance();
    ASSERT_EQ(cache.ReadySegmentCount(*library.loadTemplate(c.name)), 1);
    const Course reused = fly(c, true);
    EXPECT_EQ(reused.segment, fresh.segment) << "the second segment was not built on the first";
    EXPECT_TRUE(fresh.heldSegment.gone()) << "a handle from the segment's last use still finds it";
    expectSameCourse(reused, fresh);
}

INSTANTIATE_TEST_SUITE_P(Templates, StandardSegmentReuseTest,
                         testing::Values(ReuseCase{"segments/z1/collect_a", true},
                                         ReuseCase{"segments/z1/slow_a", true, 3, turnAndShrinkOnEntry},
                                         ReuseCase{"segments/z1/slow_a", true, 3, switchTurnsAndMirror},
                                         ReuseCase{"segments/z1/special_a", true},
                                         ReuseCase{"segments/z2/fast_a", true},  // spears, sides cycled
                                         ReuseCase{"segments/z2/fast_b", true, 3, switchTurnsAndMirror},
                                         ReuseCase{"segments/z2/special_a", true},  // double spears
                                         ReuseCase{"segments/z2/special_b", true, 3, turnAndShrinkOnEntry},
                                         ReuseCase{"segments/z4/collect_a", true},  // lasers
                                         ReuseCase{"segments/z4/fast_a", true},     // closing walls
                                         ReuseCase{"segments/z3/slow_b", true},     // gravity fields
                                         ReuseCase{"segments/z3/collect_a", true, 3, nullptr, true},
                                         ReuseCase{"segments/z3/special_a", true},  // gravity spears
                                         ReuseCase{"segments/z3/special_b", true, 3, switchTurnsAndMirror,
                                                   true}),
                         [](const testing::TestParamInfo<ReuseCase>& param) {
                             std::string name = param.param.name + std::string("segments/").size();
                             std::replace(name.begin(), name.end(), '/', '_');
                             return name + "_" + std::to_string(param.index);
                         });

}  // namespace
}  // namespace leveltest
