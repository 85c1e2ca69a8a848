#pragma once
// ScrollingMultiPlatformObstacle: a platform of a row that scrolls: at a movement limit it wraps round to
// the other edge instead of bouncing (in its motion and in the start-position simulation), and the row's
// platforms are spaced evenly along the shaft, the first at the right edge of the hole. At each wrap its
// particles pause for a frame and its trails restart, so nothing streaks across the shaft.

#include "world/MultiPlatformObstacle.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class ScrollingMultiPlatformObstacle : public MultiPlatformObstacle {
public:
    // The width of a random addition to the spacing: none.
    static constexpr float MOVE_TARGET_POSITION_RANDOM_OFFSET = 0.0f;

    virtual void DisableParticleSystemsForSingleFrame();
    // Called by name a moment after a wrap.
    virtual void ReenableParticleSystems();

    void DestroySelf() override;

    static void registerType(engine::TypeRegistry& types);

protected:
    void CalculateMoveTargetPosition() override;
    void CalculateStartPositionBasedOnTimeSimulationLimitReached(float& currentDirection,
                                                                 glm::vec3& currentLocalPosition) override;
    void MoveObstacleRightLimitReached(float distanceFromCenter, glm::vec3& newLocalPosition) override;
    void MoveObstacleLeftLimitReached(float distanceFromCenter, glm::vec3& newLocalPosition) override;
    void ShiftTargetPositionAwayFromSiblings(float minDistance) override;
};

}  // namespace game
