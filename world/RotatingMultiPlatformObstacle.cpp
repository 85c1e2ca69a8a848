/*
 * Puts the hole's target at the platform's initial position, in world and local space.
 */
#include "world/RotatingMultiPlatformObstacle.h"

namespace game {

void RotatingMultiPlatformObstacle::CalculateHoleTargetPosition() {
    holeTargetPosition_ = initialPosition_;
    holeTargetLocalPosition_ = initialLocalPosition_;
}

}  // namespace game
