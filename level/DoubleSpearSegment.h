#pragma once
// DoubleSpearSegment: rows of two spear parts (DoubleSpearObstaclePart), one from each side, that travel
// towards a common hole, meet it when the ship arrives, pass it once and turn back. Both parts of a row are
// built from one record and share the row's height and dash position; ObstaclesCount counts rows while
// Obstacles holds both parts of each row (left, then right).
//
// The flag names read against their effect and are kept as the tuning knows them: useInverseGfxRotations
// set (the default) leaves the right part's visual parts turning the same way as the left's; cleared, the
// right part's turn the other way. useInverseRotations mirrors the right part's body rotation.

#include "level/SpearSegment.h"

#include <typeinfo>
#include <vector>

namespace game {

class DoubleSpearSegment : public SpearSegment {
public:
    bool useInverseRotations = false;
    bool useInverseGfxRotations = true;
    bool stopMovingAtTarget = false;
    // Read by nothing: shaking at the target follows the segment's isShaking.
    bool shakeAtTarget = false;

    // Its state is the spear segment's and the working list of a row's second part.
    [[nodiscard]] bool IsReusable() const override { return typeid(*this) == typeid(DoubleSpearSegment); }
    [[nodiscard]] int GetPoolsSize() override { return 2 * maxObstaclesCount; }
    void InstantiateObstacles() override;
    // Not used by this kind (both throw): the parts' sides and directions are fixed.
    [[nodiscard]] ScreenSide GetObstacleSide(int obstacleIndex,
                                             std::optional<float> normalizedHoleTargetPositionX,
                                             ScreenSide prevObstacleSide) override;
    [[nodiscard]] float GetMovementDirection(float previousMovementDirection) override;

private:
    // The right part of the row being built, for its dash position (kept: no list per row).
    std::vector<ObstacleBase*> rowSiblings_;
};

}  // namespace game
