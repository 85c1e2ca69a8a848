#pragma once
// StandardObstacle: the basic wall, a left and a right part with the hole between them. The whole wall
// slides between its limits so that the hole (its centre) is at the target when the ship arrives; the hole
// may shrink over time. Its limits and targets serve the kinds built on it (spears, lasers, closing walls).

#include "world/ObstacleBase.h"

namespace game {

class StandardObstacle : public ObstacleBase {
public:
    void OnPlayerEnteredSegment() override;
    // A plain wall has no state beyond the base's.
    [[nodiscard]] bool IsReusable() const override { return true; }

protected:
    void CalculateMovementBounds() override;
    void CalculateHoleTargetPosition() override;
    void CalculateMoveTargetPosition() override;
};

}  // namespace game
