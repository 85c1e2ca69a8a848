#include "world/StandardObstacle.h"

#include "engine/Transform.h"

namespace game {

namespace {
// The smallest limit: a wall that may not move to one side still has a range to divide by.
constexpr float MinimumLimit = 0.000001f;
}  // namespace

void StandardObstacle::CalculateMovementBounds() {
    // The farthest the hole's centre may go with the whole hole inside the playfield.
    const float a = PlayfieldHalfWidth - Gfx().HalfHoleWidth();
    const float left = a + props_->LeftMovementLimitOffset;
    const float right = a + props_->RightMovementLimitOffset;
    leftLimit_ = left > 0.0f ? left : MinimumLimit;
    rightLimit_ = right > 0.0f ? right : MinimumLimit;
}

void StandardObstacle::CalculateHoleTargetPosition() {
    float n = props_->NormalizedHoleTargetPositionX.value_or(0.0f);
    const glm::vec3 right = transform().right();
    glm::vec3 offset(0.0f);
    if (n > 0.0f) {
        offset = right * (n * rightLimit_);
        if (n > 1.0f) {
            // A target beyond the limit widens the limit to reach it.
            rightLimit_ = offset.x;
            n = 1.0f;
        }
    } else {
        offset = right * (n * leftLimit_);
        if (n < -1.0f) {
            leftLimit_ = -offset.x;
            n = -1.0f;
        }
    }
    props_->NormalizedHoleTargetPositionX = n;
    holeTargetPosition_ = initialPosition_ + offset;
    holeTargetLocalPosition_ = initialLocalPosition_ + offset;
}

void StandardObstacle::CalculateMoveTargetPosition() {
    // The wall's centre is its hole.
    moveTargetPosition_ = holeTargetPosition_;
    moveTargetLocalPosition_ = holeTargetLocalPosition_;
}

void StandardObstacle::OnPlayerEnteredSegment() {
    if (hasPlayerEnteredSegment_) {
        return;
    }
    ObstacleBase::OnPlayerEnteredSegment();
    if (props_->StartHoleWidthModificationWhenPlayerEntersSegment) {
        setModifyHoleWidthOverTimeEnabled(true);
    }
}

}  // namespace game
