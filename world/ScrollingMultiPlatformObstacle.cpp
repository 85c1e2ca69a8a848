#include "world/ScrollingMultiPlatformObstacle.h"

#include "engine/GameObject.h"
#include "engine/Invoke.h"
#include "engine/ParticleSystem.h"
#include "engine/TrailRenderer.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "world/ComponentsInChildren.h"

#include <glm/geometric.hpp>

namespace game {

namespace {

// A moment after a wrap: in practice the next frame.
constexpr float ReenableDelay = 0.0001f;

}  // namespace

void ScrollingMultiPlatformObstacle::CalculateMoveTargetPosition() {
    const MultiPlatformObstacleProperties& props = PropsMP();
    if (props.IsStaticSibling) {
        MultiPlatformObstacle::CalculateMoveTargetPosition();
        return;
    }
    if (props.MoveObstaclesToHoleTargetPosition) {
        moveTargetPosition_ = holeTargetPosition_;
        moveTargetLocalPosition_ = holeTargetLocalPosition_;
        return;
    }
    const glm::vec3 r = transform().right();
    const float halfHole = Gfx().HalfHoleWidth();
    holeLeftLimit_ = holeTargetPosition_ - r * halfHole - r * halfObstacleWidth_;
    holeRightLimit_ = holeTargetPosition_ + r * halfHole + r * halfObstacleWidth_;
    screenLeftLimit_ = initialPosition_ - r * leftLimit_;
    screenRightLimit_ = initialPosition_ + r * rightLimit_;
    const float dL = glm::distance(holeLeftLimit_, screenLeftLimit_);
    const float dR = glm::distance(holeRightLimit_, screenRightLimit_);
    // Evenly spaced along the shaft: right of the hole first, then wrapping in from the left edge.
    const float spacing =
        props.PlatformsCount >= 2 ? (dL + dR) / static_cast<float>(props.PlatformsCount - 1) : 0.0f;
    const std::size_t older = props.MultiPlatformOlderSiblings ? props.MultiPlatformOlderSiblings->size() : 0;
    const float q = spacing * static_cast<float>(older) + MOVE_TARGET_POSITION_RANDOM_OFFSET;
    setMoveTargetFromWorld(q <= dR ? holeRightLimit_ + r * q : screenLeftLimit_ + r * (q - dR));
}

void ScrollingMultiPlatformObstacle::CalculateStartPositionBasedOnTimeSimulationLimitReached(
    float& currentDirection, glm::vec3& currentLocalPosition) {
    // Run backwards, a wrap is a wrap too: the leg goes on from the other edge, the same way.
    currentLocalPosition.x = currentDirection > 0.0f ? -leftLimit_ : rightLimit_;
}

void ScrollingMultiPlatformObstacle::MoveObstacleRightLimitReached(float distanceFromCenter,
                                                                   glm::vec3& newLocalPosition) {
    ++movementLimitesReachedCount_;
    if (!CheckMovementBasedLimitReached()) {
        DisableParticleSystemsForSingleFrame();
    }
    newLocalPosition.x = distanceFromCenter - rightLimit_ - leftLimit_;
}

void ScrollingMultiPlatformObstacle::MoveObstacleLeftLimitReached(float distanceFromCenter,
                                                                  glm::vec3& newLocalPosition) {
    ++movementLimitesReachedCount_;
    if (!CheckMovementBasedLimitReached()) {
        DisableParticleSystemsForSingleFrame();
    }
    newLocalPosition.x = rightLimit_ - (distanceFromCenter - leftLimit_);
}

void ScrollingMultiPlatformObstacle::ShiftTargetPositionAwayFromSiblings(float /*minDistance*/) {}

void ScrollingMultiPlatformObstacle::DisableParticleSystemsForSingleFrame() {
    // Nothing streaks across the shaft from the old edge to the new one.
    forEachComponentInChildren<engine::ParticleSystem>(
        gameObject(), [](engine::ParticleSystem* system) { system->emissionEnabled = false; });
    engine::Invoke::invoke(*this, "ReenableParticleSystems", ReenableDelay);
}

void ScrollingMultiPlatformObstacle::ReenableParticleSystems() {
    forEachComponentInChildren<engine::ParticleSystem>(
        gameObject(), [](engine::ParticleSystem* system) { system->emissionEnabled = true; });
    forEachComponentInChildren<engine::TrailRenderer>(gameObject(),
                                                      [](engine::TrailRenderer* trail) { trail->clear(); });
}

void ScrollingMultiPlatformObstacle::DestroySelf() {
    // A platform leaving just after a wrap would hand its visual back to the pool with its particles
    // off for good (the call that turns them on again ends with the platform).
    ReenableParticleSystems();
    MultiPlatformObstacle::DestroySelf();
}

void ScrollingMultiPlatformObstacle::registerType(engine::TypeRegistry& types) {
    types.component<ScrollingMultiPlatformObstacle>("ScrollingMultiPlatformObstacle")
        .method("ReenableParticleSystems", &ScrollingMultiPlatformObstacle::ReenableParticleSystems);
}

}  // namespace game
