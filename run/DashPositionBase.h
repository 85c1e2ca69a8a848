#pragma once
// DashPositionBase: a place on the ship's vertical line where a dash ends and the ship rests, with the ship
// state it attaches when it is queued. The kinds: IdleDashPosition (open space), GravityFieldDashPosition
// (inside a gravity field's hole) and SideGravitationDashPosition (at a side-gravitation spear).
//
// Dash positions are shared: the spawner's queue and the ship's current and previous targets hold them;
// events carry plain pointers that are valid for the call. A position owns its attached state; the state
// points back weakly.

#include "engine/BlockStore.h"
#include "engine/WeakHandle.h"
#include "run/GravityObstacle.h"

#include <glm/vec3.hpp>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace game {

class SegmentBase;
class ObstacleBase;
class IPlayerState;
class DashPositionIndicatorCollectable;

class DashPositionBase : public std::enable_shared_from_this<DashPositionBase> {
public:
    DashPositionBase(glm::vec3 position, bool isLastDashPositionForSegment, bool isDashInside,
                     SegmentBase* segment, ObstacleBase* obstacle);
    virtual ~DashPositionBase();
    DashPositionBase(const DashPositionBase&) = delete;
    DashPositionBase& operator=(const DashPositionBase&) = delete;

    // World position; the ship rewrites its x (and z to 0) whenever it takes the position as its target.
    glm::vec3 Position{0.0f};
    // A dash into the last position of a segment spawns the next segment and may be a long-distance dash.
    bool IsLastDashPositionForSegment = false;
    bool IsDashInside = false;
    ObstacleBase* RelatedObstacle = nullptr;
    SegmentBase* RelatedSegment = nullptr;
    // A safe height the segment may record; nothing in the run depends on it.
    std::optional<float> SafeDashPositonY;
    // The state attached when the position was queued (none before).
    std::shared_ptr<IPlayerState> PlayerState;
    // The marker drawn at the position, set by the spawner.
    DashPositionIndicatorCollectable* DashPositionIndicator = nullptr;

    // Makes a new state of the kind's type and attaches it (called right after the position is queued).
    virtual void EnqueuePlayerState() = 0;
    // The gravity obstacle of a gravity kind (empty for idle positions, or once the obstacle is gone).
    [[nodiscard]] virtual GravityObstacle* RelatedGravityObstacle() const { return nullptr; }

    // The obstacles that lie after this position, in the order the spawner recorded them. They are held
    // weakly (a position outlives the obstacles destroyed below the view): a gone one reads as nullptr.
    void AddObstacleAfterDashPosition(ObstacleBase* obstacle);
    [[nodiscard]] int GetObstaclesAfterDashPositionCount() const {
        return static_cast<int>(obstaclesAfterDashPosition_.size());
    }
    [[nodiscard]] ObstacleBase* GetObstacleAfterDashPositionAtIndex(int index) const {
        return obstaclesAfterDashPosition_.at(static_cast<std::size_t>(index)).get();
    }

private:
    // On recycled memory: a position is made for every few obstacles of a run.
    std::vector<engine::WeakComponent<ObstacleBase>, engine::Recycled<engine::WeakComponent<ObstacleBase>>>
        obstaclesAfterDashPosition_;
};

// Open space: on arrival the ship idles.
class IdleDashPosition : public DashPositionBase {
public:
    IdleDashPosition(glm::vec3 position, bool isLastDashPositionForSegment, bool isDashInside,
                     SegmentBase* segment)
        : DashPositionBase(position, isLastDashPositionForSegment, isDashInside, segment, nullptr) {}
    void EnqueuePlayerState() override;
};

// Inside a gravity field's hole: on arrival the ship is held in the field and the hole starts closing.
// The obstacle is passed twice where its class is not known here (tests); obstacle classes that derive
// from both ObstacleBase and GravityObstacle use the one-pointer form.
class GravityFieldDashPosition : public DashPositionBase {
public:
    GravityFieldDashPosition(glm::vec3 position, bool isLastDashPositionForSegment, SegmentBase* segment,
                             ObstacleBase* obstacle, GravityObstacle* gravity)
        : DashPositionBase(position, isLastDashPositionForSegment, true, segment, obstacle),
          gravity_(gravity) {}
    template <class Obstacle>
    GravityFieldDashPosition(glm::vec3 position, bool isLastDashPositionForSegment, SegmentBase* segment,
                             Obstacle* obstacle)
        : GravityFieldDashPosition(position, isLastDashPositionForSegment, segment, obstacle, obstacle) {}

    void EnqueuePlayerState() override;
    [[nodiscard]] GravityObstacle* RelatedGravityObstacle() const override { return gravity_.get(); }

private:
    GravityObstacleRef gravity_;
};

// At a side-gravitation spear: on arrival the ship is held at the spear's height and drifts toward its
// side at SideGravitationSpeed (units per second).
class SideGravitationDashPosition : public DashPositionBase {
public:
    SideGravitationDashPosition(glm::vec3 position, bool isLastDashPositionForSegment, SegmentBase* segment,
                                ObstacleBase* obstacle, GravityObstacle* gravity, float sideGravitationSpeed)
        : DashPositionBase(position, isLastDashPositionForSegment, true, segment, obstacle),
          gravity_(gravity),
          SideGravitationSpeed(sideGravitationSpeed) {}
    template <class Obstacle>
    SideGravitationDashPosition(glm::vec3 position, bool isLastDashPositionForSegment, SegmentBase* segment,
                                Obstacle* obstacle, float sideGravitationSpeed)
        : SideGravitationDashPosition(position, isLastDashPositionForSegment, segment, obstacle, obstacle,
                                      sideGravitationSpeed) {}

    void EnqueuePlayerState() override;
    [[nodiscard]] GravityObstacle* RelatedGravityObstacle() const override { return gravity_.get(); }

private:
    GravityObstacleRef gravity_;

public:
    float SideGravitationSpeed = 0.0f;
};

using DashPositionPtr = std::shared_ptr<DashPositionBase>;

// A dash position's height and whether reaching it activates the next segment; nothing in the run makes one.
struct DashPositionInformation {
    DashPositionInformation(float dashPositionY, bool shouldActivateNextSegment)
        : DashPositionY(dashPositionY), ShouldActivateNextSegment(shouldActivateNextSegment) {}
    float DashPositionY = 0.0f;
    bool ShouldActivateNextSegment = false;
};

}  // namespace game
