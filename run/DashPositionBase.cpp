#include "run/DashPositionBase.h"

namespace game {

DashPositionBase::DashPositionBase(glm::vec3 position, bool isLastDashPositionForSegment, bool isDashInside,
                                   SegmentBase* segment, ObstacleBase* obstacle)
    : Position(position),
      IsLastDashPositionForSegment(isLastDashPositionForSegment),
      IsDashInside(isDashInside),
      RelatedSegment(segment),
      RelatedObstacle(obstacle) {}

}  // namespace game
