#pragma once
// SpearObstacle: a one-sided wall. Its single part ends in a tip on one edge of the hole and reaches out
// to its own side of the shaft, leaving the other side open. It moves like a standard wall; a spear fixed
// to the right side has its visual mirrored so that the spear reaches in from the right. The ship's
// side-gravitation state reads PropsS().ObstacleSide to pull the ship towards the spear.

#include "world/StandardObstacle.h"

namespace game {

class SpearObstacle : public StandardObstacle {
public:
    // properties must be a spear record (std::bad_cast otherwise).
    void Init(const ObstacleBaseProperties& properties) override;
    [[nodiscard]] SpearObstacleProperties& PropsS() const;
    void ResetForReuse() override;

protected:
    using StandardObstacle::Init;
    void RotateObstacleGfx(float deltaTime) override;
    // The spear's span is its whole visual (spear and hole) and the whole shake amplitude.
    float GetDistanceFromCenterToBottomOfTheGfx() override;
    // Turns the visual over for a right-side spear (a half turn about the vertical axis).
    void applySideMirror();

private:
    mutable SpearObstacleProperties* propsS_ = nullptr;
};

}  // namespace game
