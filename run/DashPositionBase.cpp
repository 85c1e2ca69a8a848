/*
 * Builds dash positions and lets each kind choose the ship state that goes with it. Each
 * EnqueuePlayerState override passes itself on under its own type, so code holding only the base
 * pointer still reaches the matching PlayerStateController function.
 */
#include "run/DashPositionBase.h"

#include "run/PlayerStateBase.h"
#include "run/PlayerStateController.h"
#include "world/ObstacleBase.h"

namespace game {

void DashPositionBase::AddObstacleAfterDashPosition(ObstacleBase* obstacle) {
    // Stored as a weak handle, so indices stay put when an obstacle is destroyed.
    obstaclesAfterDashPosition_.emplace_back(obstacle);
}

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
