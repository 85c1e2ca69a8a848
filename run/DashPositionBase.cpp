#include "run/DashPositionBase.h"

#include "run/PlayerStateBase.h"
#include "run/PlayerStateController.h"

namespace game {

DashPositionBase::DashPositionBase(glm::vec3 position, bool isLastDashPositionForSegment, bool isDashInside,
                                   SegmentBase* segment, ObstacleBase* obstacle)
    : Position(position),
      IsLastDashPositionForSegment(isLastDashPositionForSegment),
      IsDashInside(isDashInside),
      RelatedObstacle(obstacle),
      RelatedSegment(segment) {}

DashPositionBase::~DashPositionBase() = default;

void IdleDashPosition::EnqueuePlayerState() {
    PlayerStateController::EnqueueIdlePlayerState(*this);
}

void GravityFieldDashPosition::EnqueuePlayerState() {
    PlayerStateController::EnqueueGravityFieldPlayerState(*this);
}

void SideGravitationDashPosition::EnqueuePlayerState() {
    PlayerStateController::EnqueueSideGravitationPlayerState(*this);
}

}  // namespace game
