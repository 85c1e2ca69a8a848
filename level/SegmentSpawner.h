#pragma once
// SegmentSpawner: places the course's segments ahead of the ship and keeps the queue of dash positions
// the ship heads for, in travel order.
//
// Completed by the level-generation issue (segment building, markers, clean-up, collectable segments).
// What stands: the dash-position queue and its hand-over to the ship, the live segments and the
// completion check that fires OnSegmentCompleted; SpawnSegment is virtual and places nothing yet.

#include "engine/Component.h"
#include "run/DashPositionBase.h"

#include <deque>
#include <vector>

namespace game {

class SegmentBase;

class SegmentSpawner : public engine::Component {
public:
    static SegmentSpawner* Instance() { return instance_; }

    virtual void SpawnSegment() {}
    // The head of the queue becomes the ship's target (spawning first when the queue is empty).
    void CacheNextDashPosition();
    // Appends, then lets the position attach its ship state.
    void EnqueuePlayerDashPosition(DashPositionPtr playerDashPosition);
    [[nodiscard]] const std::deque<DashPositionPtr>& PlayerDashPositions() const { return queue_; }
    void setLastDashPosition(DashPositionPtr position) { lastDashPosition_ = std::move(position); }
    [[nodiscard]] const DashPositionPtr& LastDashPosition() const { return lastDashPosition_; }

    // Live segments in spawn order; the first is the one the ship is in.
    [[nodiscard]] const std::vector<SegmentBase*>& Segments() const { return segments_; }
    // A spawned segment and the height at which the ship has passed it.
    void addSegment(SegmentBase& segment, float endHeight);
    // At most one segment per call: the first one whose end the ship has reached completes.
    void CheckForCompletedSegments(float playerPositionY);

    void awake() override;
    void onDestroy() override;

private:
    static inline SegmentSpawner* instance_ = nullptr;
    std::deque<DashPositionPtr> queue_;
    DashPositionPtr lastDashPosition_;
    std::vector<SegmentBase*> segments_;
    std::deque<float> endHeights_;
};

}  // namespace game
