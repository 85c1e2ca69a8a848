#pragma once
// DoubleSpearObstaclePart: one of the two spears of a row, one from each side, that travel towards a common
// hole target, meet there when the ship arrives, pass it once and turn back. After the turn a part either
// stops on the target (and may start shaking) or withdraws the way it came, without limits, until its
// segment removes it. The left part travels with MovementDirection +1, the right one with -1; a rotating
// row turns about the point where its parts meet.

#include "world/SpearObstacle.h"

namespace game {

class DoubleSpearObstaclePart : public SpearObstacle {
public:
    // properties must be a double-spear part record (std::bad_cast otherwise).
    void Init(const ObstacleBaseProperties& properties) override;
    [[nodiscard]] DoubleSpearObstaclePartProperties& PropsDS() const;
    void ResetForReuse() override;

    // The distance from which the part approaches its target: from the target to the farther edge.
    [[nodiscard]] float maxDistanceToTargetPosition() const { return maxDistanceToTargetPosition_; }
    [[nodiscard]] bool directionChanged() const { return directionChanged_; }

protected:
    void MoveObstacle(float deltaTime) override;
    void Init() override;
    void InitializeRotationPoint() override;
    // Places the part on its approach so that it reaches the target when the ship arrives.
    void ActivationInitialization() override;

private:
    // The approach is run backwards in steps of this many seconds.
    static constexpr float SimulationStep = 1.0f / 240.0f;
    // The speed curve's factor at a distance from the target.
    [[nodiscard]] float approachSpeedFactor(float distanceToTarget) const;

    float maxDistanceToTargetPosition_ = 0.0f;
    bool directionChanged_ = false;
    mutable DoubleSpearObstaclePartProperties* propsDS_ = nullptr;
};

}  // namespace game
