#pragma once
// GravitySpearSegment: a spear segment whose every spear also holds the ship in a side-gravitation field:
// after the spear's own dash positions comes one at the spear's height, where the ship drifts sideways
// towards the spear at an interpolated speed. The alternation of sides runs across segments: the side the
// last gravity spear came from is kept for the whole process (previousScreenSide), so the next gravity
// segment that is not first in its group continues the zig-zag. Each spear carries a copy of the
// background's gravity particles on its open side.

#include "level/SpearSegment.h"

#include <typeinfo>

namespace game {

class GravitySpearSegment : public SpearSegment {
public:
    static constexpr float MinSideGravitationSpeedLimit = 0.0f;
    static constexpr float MaxSideGravitationSpeedLimit = 10.0f;

    float sideGravitationSpeed = 0.5f;
    float minSideGravitationSpeedInterpolation = 0.0f;
    float maxSideGravitationSpeedInterpolation = 0.0f;

    // The side the last gravity spear of the process came from (0 before the first).
    [[nodiscard]] static ScreenSide PreviousScreenSide() { return previousScreenSide; }
    // Forgets it, as at process start (tests).
    static void ResetPreviousScreenSide() { previousScreenSide = static_cast<ScreenSide>(0); }

    // Its own state is the side of the last spear, kept for the whole process and not per segment.
    [[nodiscard]] bool IsReusable() const override { return typeid(*this) == typeid(GravitySpearSegment); }
    void InstantiateObstacles() override;
    void AddPlayerDashPositionInsideSegment(ObstacleBase& obstacle, ObstacleBase* previousObstacle,
                                            bool isLastObstacle,
                                            const std::vector<ObstacleBase*>* obstacleSiblings) override;
    [[nodiscard]] ScreenSide GetObstacleSide(int obstacleIndex,
                                             std::optional<float> normalizedHoleTargetPositionX,
                                             ScreenSide prevObstacleSide) override;
    // A side-gravitation position of this segment at the obstacle; it becomes the spawner's LastDashPosition.
    DashPositionPtr CreateSideGravitationDashPosition(glm::vec3 position, bool shouldActivateNextSegment,
                                                      ObstacleBase& obstacle);
    [[nodiscard]] float GetSideGravitationSpeed(int obstacleIndex);

private:
    static inline ScreenSide previousScreenSide = static_cast<ScreenSide>(0);
};

}  // namespace game
