// A segment built once the pools are warm (its walls, their pivots and visuals handed back by an earlier
// one) behaves exactly as one built on fresh pools: same wall positions, pivots, speeds, directions,
// limits, targets, patterns and timings, and the same dash positions, at the start, after its walls have
// moved for a while and after the ship has entered it. What held a wall in its last use lets go of it.
// A standard segment itself comes back to the segment cache and is built again as a fresh copy would be.

#include "engine/WeakHandle.h"
#include "level/ManyInOneSegment.h"
#include "level/MultiPlatformSegment.h"
#include "level/PoolManager.h"
#include "level/SegmentCacheController.h"
#include "level/SegmentKindsFixture.h"
#include "run/InterpolationCurve.h"
#include "world/Background.h"
#include "world/ClosingStandardObstacle.h"
#include "world/DoubleSpearObstaclePart.h"
#include "world/LaserObstacle.h"
#include "world/MultiPlatformObstacle.h"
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
    // A composite's pieces, compared by address only, and whether each is of a kind the cache reuses.
    std::vector<const game::SegmentBase*> pieces;
    std::vector<bool> piecesReusable;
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
    if (const auto* platform = dynamic_cast<const game::MultiPlatformObstacle*>(&wall)) {
        const game::MultiPlatformObstacleProperties& row = platform->PropsMP();
        course.add("platform->halfObstacleWidth()", platform->halfObstacleWidth());
        course.add("platform->movementLimitesReachedCount()",
                   static_cast<float>(platform->movementLimitesReachedCount()));
        course.add("platform->holeLeftLimit()", platform->holeLeftLimit());
        course.add("platform->holeRightLimit()", platform->holeRightLimit());
        course.add("platform->screenLeftLimit()", platform->screenLeftLimit());
        course.add("platform->screenRightLimit()", platform->screenRightLimit());
        course.add("platform->gfxRotationCurveY()", platform->gfxRotationCurveY());
        course.add("row.IsStaticSibling", row.IsStaticSibling);
        course.add("row.PlatformsCount", static_cast<float>(row.PlatformsCount));
        course.add("row.Lifetime", row.Lifetime);
        course.add("row.MovementBasedLifetime", static_cast<float>(row.MovementBasedLifetime));
        course.add("row.AreStaticSiblingsLinkedWithGfxCurve", row.AreStaticSiblingsLinkedWithGfxCurve);
        course.add("row.NormalizedMoveTargetPositionX", row.NormalizedMoveTargetPositionX.value_or(-9.0f));
        course.add("row.LeftStaticSibling != nullptr", row.LeftStaticSibling != nullptr);
        course.add("row.RightStaticSibling != nullptr", row.RightStaticSibling != nullptr);
        course.add("row.MultiPlatformObstacleGFX == &platform->GfxMP()",
                   row.MultiPlatformObstacleGFX == &platform->GfxMP());
        course.add(
            "row.MultiPlatformAllSiblings->size()",
            row.MultiPlatformAllSiblings ? static_cast<float>(row.MultiPlatformAllSiblings->size()) : -1);
        course.add(
            "row.MultiPlatformOlderSiblings->size()",
            row.MultiPlatformOlderSiblings ? static_cast<float>(row.MultiPlatformOlderSiblings->size()) : -1);
        const game::MultiPlatformObstacleGFX& gfx = platform->GfxMP();
        course.add("gfx.gameObject().activeSelf()", gfx.gameObject().activeSelf());
        course.add("gfx.transform().localScale()", gfx.transform().localScale());
        course.add("gfx.PropsMP().SubGfxRotationSpeed", gfx.PropsMP().SubGfxRotationSpeed);
        for (const game::ObstacleRotationProperties& parts : gfx.PropsMP().GfxPartsRotations) {
            course.add("parts.RotationSpeed", parts.RotationSpeed);
            course.add("parts.RotationDirection", parts.RotationDirection);
            course.add("parts.InitialRotationZ", parts.InitialRotationZ);
        }
        for (const engine::Transform* sub : gfx.SubGfxs()) {
            course.add("sub->localPosition()", sub->localPosition());
            course.add("sub->localRotation()", sub->localRotation());
        }
    }
}

// A composite's pieces: where each stands, how it is mirrored and linked, what it draws its walls' speed
// curves from (a composite narrows each piece's choice).
void addPieces(Course& course, const game::SegmentBase& segment) {
    const auto* composite = dynamic_cast<const game::ManyInOneSegment*>(&segment);
    if (composite == nullptr) {
        return;
    }
    course.add("composite->SubSegments().size()", static_cast<float>(composite->SubSegments().size()));
    for (const game::SegmentBase* piece : composite->SubSegments()) {
        course.add("piece->transform().position()", piece->transform().position());
        course.add("piece->transform().rotation()", piece->transform().rotation());
        course.add("piece->transform().localScale()", piece->transform().localScale());
        course.add("piece->SegmentPosition", piece->SegmentPosition);
        course.add("piece->Height", piece->Height);
        course.add("piece->IsReversed", piece->IsReversed);
        course.add("piece->ObstaclesCount", static_cast<float>(piece->ObstaclesCount));
        course.add("piece->Obstacles.size()", static_cast<float>(piece->Obstacles.size()));
        course.add("piece->PlayerDashPositions.size()",
                   static_cast<float>(piece->PlayerDashPositions.size()));
        course.add("piece->ParentManyInOne == composite", piece->ParentManyInOne == composite);
        course.add("piece->EnableDashPositionAfterSegment()", piece->EnableDashPositionAfterSegment());
        course.add("piece->InterpolationObstacleIndexOffset",
                   static_cast<float>(piece->InterpolationObstacleIndexOffset));
        course.add("piece->InterpolationObstaclesCountOffset",
                   static_cast<float>(piece->InterpolationObstaclesCountOffset));
        course.add("piece->OverrideInitialNormHoleTargetPositionX",
                   piece->OverrideInitialNormHoleTargetPositionX.value_or(-9.0f));
        for (const game::ObstacleBase* wall : piece->Obstacles) {
            const game::CurvePtr& curve = wall->Props().SpeedInterpolationCurve;
            course.add("wall speed curve at 0.3", curve ? curve->Evaluate(0.3f, false) : -9.0f);
        }
    }
}

struct ReuseCase {
    const char* name;
    bool wallsReused;  // the kind's walls come back to the segment cache
    // Readings compared: at the start, after a second of motion, after the ship entered.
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

// Platforms that shrink away within the flight, or hide at their first bounce, on fast rows; the rows'
// visuals flipped and, with a single platform between statics, the statics turning with it.
void shortLivedPlatforms(game::SegmentBase& segment) {
    auto& rows = dynamic_cast<game::MultiPlatformSegment&>(segment);
    rows.minLifetime = 2.2f;
    rows.maxLifetime = 2.6f;
    rows.minMovementBasedLifetime = 0;
    rows.maxMovementBasedLifetime = 1;
    rows.minObstaclesSpeed = 3.0f;
    rows.maxObstaclesSpeed = 4.0f;
    rows.minPlatformsCount = 1;
    rows.maxPlatformsCount = 3;
    rows.flipOddObstacleInitialGfxRotationBy180 = true;
    rows.gfxRotationProperties.minRotationSpeed = 30.0f;
    rows.gfxRotationProperties.maxRotationSpeed = 60.0f;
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
                course.add("dash->IsLastDashPositionForSegment", dash->IsLastDashPositionForSegment);
                course.add("dash->RelatedSegment == &segment", dash->RelatedSegment == &segment);
            }
            addPieces(course, segment);
        };
        read();
        for (game::ObstacleBase* wall : segment.Obstacles) {
            course.walls.push_back(wall);
            course.held.emplace_back(wall);
            for (const engine::ParticleSystem* particles : wall->RelatedParticleSystems()) {
                course.particles.push_back(particles);
            }
        }
        if (const auto* composite = dynamic_cast<const game::ManyInOneSegment*>(&segment)) {
            for (const game::SegmentBase* piece : composite->SubSegments()) {
                course.pieces.push_back(piece);
                course.piecesReusable.push_back(piece->IsReusable());
            }
        }
        // As the segment and the spawner do: every wall placed for its lead time, then set moving (a
        // platform starts its whole row).
        float lead = 1.0f;
        for (game::ObstacleBase* wall : segment.Obstacles) {
            wall->PrepareForActivation(lead);
            lead += 0.5f;
        }
        for (game::ObstacleBase* wall : segment.Obstacles) {
            wall->Activate();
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
                                         ReuseCase{"segments/z4/collect_a", true},  // lasers
                                         ReuseCase{"segments/z4/fast_a", true},     // closing walls
                                         ReuseCase{"segments/z4/special_b", true},  // platform rows
                                         ReuseCase{"segments/z5/fast_b", true},     // scrolling rows
                                         ReuseCase{"segments/z5/slow_b", true},     // turning rows
                                         ReuseCase{"segments/z5/collect_a", true},  // walls and spears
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

// The segments the cache takes back, every kind: the next one of the template is built on the last (a
// composite whole, its pieces going back on their own), and it meets the ship as the first did.
class SegmentTemplateReuseTest : public SegmentReuseTest {};

TEST_P(SegmentTemplateReuseTest, AReusedSegmentMeetsTheShipAsAFreshOne) {
    const ReuseCase& c = GetParam();
    const Course fresh = fly(c, true);
    game::SegmentCacheController& cache = game::SegmentCacheController::Instance();
    ASSERT_EQ(cache.ReadySegmentCount(*library.loadTemplate(c.name)), 1);
    const Course reused = fly(c, true);
    EXPECT_EQ(reused.segment, fresh.segment) << "the second segment was not built on the first";
    EXPECT_TRUE(fresh.heldSegment.gone()) << "a handle from the segment's last use still finds it";
    // Every piece of a kind the cache reuses is one the first build handed back.
    ASSERT_EQ(reused.pieces.size(), fresh.pieces.size());
    for (std::size_t i = 0; i < reused.pieces.size(); ++i) {
        const bool handedBack =
            std::find(fresh.pieces.begin(), fresh.pieces.end(), reused.pieces[i]) != fresh.pieces.end();
        EXPECT_EQ(handedBack, static_cast<bool>(fresh.piecesReusable[i])) << "piece " << i;
    }
    expectSameCourse(reused, fresh);
}

INSTANTIATE_TEST_SUITE_P(
    Templates, SegmentTemplateReuseTest,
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
                    ReuseCase{"segments/z3/special_b", true, 3, switchTurnsAndMirror, true},
                    ReuseCase{"segments/z4/special_a", true},  // plain platform rows
                    ReuseCase{"segments/z4/special_b", true},  // a static at one edge, spinning parts
                    ReuseCase{"segments/z5/fast_b", true},     // scrolling rows, directions cycled
                    ReuseCase{"segments/z5/slow_b", true},     // turning rows between two statics
                    ReuseCase{"segments/arcade/complex_risk_b", true, 3, shortLivedPlatforms},
                    // composites: positions between the pieces; positions inherited from them
                    ReuseCase{"segments/z5/collect_a", true}, ReuseCase{"segments/z5/special_a", true},
                    ReuseCase{"segments/arcade/complex_endurance_b", true}),
    [](const testing::TestParamInfo<ReuseCase>& param) {
        std::string name = param.param.name + std::string("segments/").size();
        std::replace(name.begin(), name.end(), '/', '_');
        return name + "_" + std::to_string(param.index);
    });

// A piece goes back to the cache as its template made it, whatever composite used it last: one that a
// composite narrowed to another piece's speed curve draws from all its curves in the next composite.
class CompositePieceReuseTest : public SegmentReuseTest {};

TEST_F(CompositePieceReuseTest, APieceHandedOnToAnotherCompositeMeetsTheShipAsAFreshOne) {
    // Its wall pieces come back in the order built: the second was narrowed to the first one's curve.
    (void)fly(ReuseCase{"segments/z5/collect_a", true}, true);
    // This composite has one wall piece: the first build takes the first piece back, the second build
    // the narrowed one.
    const ReuseCase other{"segments/arcade/complex_endurance_a", true};
    const Course first = fly(other, true);
    const Course second = fly(other, true);
    expectSameCourse(second, first);
}

}  // namespace
}  // namespace leveltest
