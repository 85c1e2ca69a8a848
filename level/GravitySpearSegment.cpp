/*
 * Picks the side of each spear and adds a side-gravitation stop and particles to what SpearSegment
 * builds. The side chosen last is shared by all segments of this class, so a cycle can run on from
 * one segment to the next, and the order in which segments ask for sides matters.
 * InstantiateObstacles lets the base class build first, then decorates the finished spears. A dash
 * position's speed is found from its spear's place in Obstacles.
 */
#include "level/GravitySpearSegment.h"

#include "engine/BlockStore.h"
#include "engine/GameObject.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "level/GravityParticles.h"
#include "level/SegmentSpawner.h"
#include "run/Player.h"
#include "world/GravitySpearObstacle.h"

#include <algorithm>
#include <typeinfo>

namespace game {

namespace {
// A ship this close to the centre line counts as on the right: the first spear then comes from the right.
constexpr float CentreTolerance = 0.001f;
// The particles sit this far short of the hole's edge, on the spear's open side.
constexpr float ParticlesInset = 8.0f;
}  // namespace

// The hole position and the previous side passed in are ignored: a cycle goes by the shared
// previousScreenSide instead.
ScreenSide GravitySpearSegment::GetObstacleSide(int obstacleIndex, std::optional<float>, ScreenSide) {
    const bool cycles = spawnScreenSide == ScreenSide::Cycle ||
                        spawnScreenSide == ScreenSide::CycleLeftFirst ||
                        spawnScreenSide == ScreenSide::CycleRightFirst;
    // Just the first obstacle of a group's first segment starts a cycle afresh; the others fall
    // through to the switch and take the opposite of the last side.
    if (cycles && obstacleIndex == 0 && isFirstInSegmentsGroup_) {
        if (spawnScreenSide == ScreenSide::Cycle) {
            // From the side away from the ship.
            float x = Player::Instance() != nullptr ? Player::Instance()->transform().position().x : 0.0f;
            // Reversal mirrors the ship's position before the test. With the ship at x = 3 the
            // first spear comes from the left; when reversed, x becomes -3 and it comes from the
            // right.
            if (IsReversed) {
                x = -x;
            }
            previousScreenSide = x > CentreTolerance ? ScreenSide::Left : ScreenSide::Right;
        } else {
            previousScreenSide =
                spawnScreenSide == ScreenSide::CycleLeftFirst ? ScreenSide::Left : ScreenSide::Right;
        }
        return previousScreenSide;
    }
    switch (spawnScreenSide) {
        case ScreenSide::Cycle:
        case ScreenSide::CycleLeftFirst:
        case ScreenSide::CycleRightFirst:
            // Stores the side as well as returning it, so after Left come Right, Left, Right,
            // across segment borders too.
            previousScreenSide = oppositeScreenSide(previousScreenSide);
            return previousScreenSide;
        case ScreenSide::Random:
            // Not stored, so a later cycle continues from the last side that was not random.
            return randomScreenSide();
        case ScreenSide::Left:
        case ScreenSide::Right:
            previousScreenSide = spawnScreenSide;
            return previousScreenSide;
    }
    throwUnknownScreenSide(spawnScreenSide);
}

float GravitySpearSegment::GetSideGravitationSpeed(int obstacleIndex) {
    // The clamp comes after the interpolation, so however far the interpolation moves the speed
    // along the chain, it stays between 0 and 10.
    return std::clamp(CalculateFloatPropertyInterpolatedValue(
                          obstacleIndex, sideGravitationSpeed, minSideGravitationSpeedInterpolation,
                          maxSideGravitationSpeedInterpolation, ObstaclesCount),
                      MinSideGravitationSpeedLimit, MaxSideGravitationSpeedLimit);
}

DashPositionPtr GravitySpearSegment::CreateSideGravitationDashPosition(glm::vec3 position,
                                                                       bool shouldActivateNextSegment,
                                                                       ObstacleBase& obstacle) {
    // The ship's side-gravitation state reads the spear's side through the gravity contract.
    auto* spear = dynamic_cast<GravitySpearObstacle*>(&obstacle);
    // An obstacle of another kind throws here, before anything is recycled or the spawner is
    // touched.
    if (spear == nullptr) {
        throw std::bad_cast();
    }
    // The index drives the interpolation: the third spear in Obstacles gives 2.
    const auto found = std::find(Obstacles.begin(), Obstacles.end(), &obstacle);
    const int index = static_cast<int>(found - Obstacles.begin());
    auto dashPosition = engine::makeRecycled<SideGravitationDashPosition>(
        position, shouldActivateNextSegment, this, spear, GetSideGravitationSpeed(index));
    if (SegmentSpawner* spawner = SegmentSpawner::Instance()) {
        spawner->setLastDashPosition(dashPosition);
    }
    return dashPosition;
}

void GravitySpearSegment::AddPlayerDashPositionInsideSegment(
    ObstacleBase& obstacle, ObstacleBase* previousObstacle, bool isLastObstacle,
    const std::vector<ObstacleBase*>* obstacleSiblings) {
    SpearSegment::AddPlayerDashPositionInsideSegment(obstacle, previousObstacle, isLastObstacle,
                                                     obstacleSiblings);
    // Centred at x = 0 whatever the spear's own x. The position is appended after the base
    // class's, so the ship reaches it last at this spear.
    const glm::vec3 at(0.0f, obstacle.transform().position().y, 0.0f);
    PlayerDashPositions.push_back(CreateSideGravitationDashPosition(at, false, obstacle));
}

void GravitySpearSegment::InstantiateObstacles() {
    SpearSegment::InstantiateObstacles();
    const std::shared_ptr<const engine::Template> effect = GravityParticles::Template();
    if (!effect) {
        return;
    }
    // Worked in Euler degrees so that a half turn can be added to the yaw alone.
    const glm::vec3 templateAngles = engine::Transform::toEulerDegrees(effect->root().rotation);
    for (ObstacleBase* obstacle : Obstacles) {
        auto& spear = static_cast<GravitySpearObstacle&>(*obstacle);
        // A half width of 20 puts the particles 12 from the spear's position, along its own right
        // axis.
        const float h = spear.Gfx().HalfHoleWidth() - ParticlesInset;
        glm::vec3 angles = templateAngles;
        glm::vec3 position = spear.transform().position();
        // Left spears take the opposite direction along that axis and a yaw turned by 180 degrees,
        // which mirrors the placement of the right ones.
        if (spear.PropsS().ObstacleSide == ScreenSide::Left) {
            position -= spear.transform().right() * h;
            angles.y += 180.0f;
        } else {
            position += spear.transform().right() * h;
        }
        spear.ParticleCopies.Attach(*effect, spear, position, engine::Transform::fromEulerDegrees(angles));
    }
}

}  // namespace game
