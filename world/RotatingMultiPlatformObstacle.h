#pragma once
// RotatingMultiPlatformObstacle: a platform whose hole is its own start: the row turns about it.

#include "world/MultiPlatformObstacle.h"

namespace game {

class RotatingMultiPlatformObstacle : public MultiPlatformObstacle {
protected:
    void CalculateHoleTargetPosition() override;
};

}  // namespace game
