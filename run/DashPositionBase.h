#pragma once
// DashPositionBase: a place the ship dashes to, with the segment and obstacle it belongs to. IdleDashPosition
// is one with no obstacle: on arrival the ship idles there.
//
// Completed by the ship issue (the ship state each kind attaches, the obstacles after a position, the
// marker). Dash positions are shared: the spawner's queue and the ship's current and previous targets hold
// them; events carry plain pointers that are valid for the call.

#include <glm/vec3.hpp>

#include <memory>
#include <optional>

namespace game {

class SegmentBase;
class ObstacleBase;

class DashPositionBase {
public:
    DashPositionBase(glm::vec3 position, bool isLastDashPositionForSegment, bool isDashInside,
                     SegmentBase* segment, ObstacleBase* obstacle);
    virtual ~DashPositionBase() = default;

    glm::vec3 Position{0.0f};
    bool IsLastDashPositionForSegment = false;
    bool IsDashInside = false;
    SegmentBase* RelatedSegment = nullptr;
    ObstacleBase* RelatedObstacle = nullptr;
    std::optional<float> SafeDashPositonY;

    // Attaches the ship state the position stands for.
    virtual void EnqueuePlayerState() {}
};

class IdleDashPosition : public DashPositionBase {
public:
    IdleDashPosition(glm::vec3 position, bool isLastDashPositionForSegment, bool isDashInside,
                     SegmentBase* segment)
        : DashPositionBase(position, isLastDashPositionForSegment, isDashInside, segment, nullptr) {}
};

using DashPositionPtr = std::shared_ptr<DashPositionBase>;

}  // namespace game
