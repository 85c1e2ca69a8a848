#pragma once
// SegmentSpawner: builds the vertical course one segment at a time just ahead of the ship and tears it
// down behind it. It keeps the queue of dash positions the ship heads for, in travel order; when the ship
// needs more course it asks the level controller for the next template, instantiates it 3.5 units above
// the top of the previous segment, lets it lay itself out and activates it. On every camera move it
// activates the obstacles that come into view and has those that fell below the view destroyed; the
// ship's height completes segments (OnSegmentCompleted). At each run's Initialization, and 2 s after the
// ship's death, it removes everything.
//
// Segments and obstacles are held by weak handles: segments destroy themselves with their last obstacle,
// long before the lists forget them, and a gone segment or obstacle reads as none.

#include "engine/Component.h"
#include "engine/RingQueue.h"
#include "engine/Template.h"
#include "engine/WeakHandle.h"
#include "level/SegmentGroup.h"
#include "run/DashPositionBase.h"
#include "run/GameState.h"

#include <memory>
#include <vector>

namespace game {

class ObstacleBase;
class ObstacleGFXBase;
class SegmentBase;

class SegmentSpawner : public engine::Component {
public:
    using SegmentRef = engine::WeakComponent<SegmentBase>;
    using ObstacleRef = engine::WeakComponent<ObstacleBase>;
    using TemplatePtr = std::shared_ptr<const engine::Template>;

    static constexpr float DISTNACE_BETWEEN_SEGMENTS = 3.5f;

    static void registerType(engine::TypeRegistry& types);
    static SegmentSpawner* Instance();

    // The marker drawn at every queued dash position (none: no markers).
    TemplatePtr dashPositionIndicatorTemplate;
    // Markers made ready before the first is shown: more than a course shows at once (the positions of
    // the segments ahead and those fading out), so that a run never makes one.
    static constexpr int MARKER_POOL_SIZE = 16;

    // Spawns the next main segment above the last one; nothing when the level has no template.
    virtual void SpawnSegment();
    // The head of the queue becomes the ship's target (spawning first when the queue is empty).
    void CacheNextDashPosition();
    // Appends, then lets the position attach its ship state.
    void EnqueuePlayerDashPosition(DashPositionPtr playerDashPosition);
    // At most one segment per call: the first one whose end the ship has reached completes.
    void CheckForCompletedSegments(float playerPositionY);
    void CleanUpSegmentsDelayed(float delay);
    // Removes the whole course (nothing when nothing was spawned since the last clean-up).
    void CleanUpSegments();
    // Activates one obstacle at once and watches it for destruction.
    void ActivateObstacle(ObstacleBase& obstacle);
    // A pooled visual of the template at the origin.
    static ObstacleGFXBase& InstantiateObstacleGfxTemplate(const engine::Template& obstacleGfxTemplate);
    // Every obstacle of the segment gets it as its segment and waits for the camera; when linking, each
    // is recorded after its dash position.
    void InitializeObstacleConnections(SegmentBase& segment, bool linkObstaclesToDashPosition);
    // The height a collectable segment adds to the main segment (its last dash position and Height).
    float InitializeCollectableSegment(SegmentBase& mainSegment,
                                       const engine::Template& collectableSegmentTemplate);
    void SpawnCollectableSegment(const TemplatePtr& collectableSegmentTemplate,
                                 float collectableSegmentHeight);
    // The camera's watch: activation of obstacles in view, destruction of those below it.
    void ActivateDeactivateObstaclesNearScreen();

    /* STATE */
    [[nodiscard]] const engine::RingQueue<DashPositionPtr>& PlayerDashPositions() const { return queue_; }
    void setLastDashPosition(DashPositionPtr position) { lastDashPosition_ = std::move(position); }
    [[nodiscard]] const DashPositionPtr& LastDashPosition() const { return lastDashPosition_; }
    // Live main segments in spawn order; the first is the one the ship is in.
    [[nodiscard]] const engine::RingQueue<SegmentRef>& Segments() const { return segments_; }
    // The first live segment, none when there is none (or it is gone).
    [[nodiscard]] SegmentBase* FirstSegment() const;
    [[nodiscard]] const engine::RingQueue<float>& SegmentEndPositionsY() const { return endHeights_; }
    [[nodiscard]] const engine::RingQueue<SegmentRef>& SegmentsForCleanUp() const { return forCleanUp_; }
    [[nodiscard]] int TotalSegmentsCount() const { return totalSegmentsCount_; }
    void setTotalSegmentsCount(int count) { totalSegmentsCount_ = count; }
    [[nodiscard]] std::size_t WaitingObstacleCount() const { return obstaclesForActivation_.size(); }
    [[nodiscard]] std::size_t WatchedObstacleCount() const { return obstaclesForDestruction_.size(); }
    // A spawned segment and the height at which the ship has passed it (segments built elsewhere).
    void addSegment(SegmentBase& segment, float endHeight);

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

protected:
    // The next template with its group: the level controller's choice (none without a level).
    virtual SegmentPick NextSegmentTemplate();
    void OnCameraPositionUpdated(bool hasCameraPositionChanged);
    void OnGameStateUpdated(GameState previousGameState, GameState newGameState);
    engine::Routine CleanUpSegmentsDelayedRoutine(float delay, int course);

private:
    // Adds a segment to the clean-up list.
    void keepForCleanUp(SegmentBase& segment);

    static inline SegmentSpawner* instance_ = nullptr;
    engine::RingQueue<DashPositionPtr> queue_;
    DashPositionPtr lastDashPosition_;
    engine::RingQueue<SegmentRef> segments_;
    engine::RingQueue<float> endHeights_;
    engine::RingQueue<SegmentRef> forCleanUp_;
    std::vector<ObstacleRef> obstaclesForActivation_;
    std::vector<ObstacleRef> obstaclesForDestruction_;
    std::vector<ObstacleRef> toActivate_;
    std::vector<ObstacleRef> toDestroy_;
    // The markers of queued dash positions, in queue order.
    engine::RingQueue<std::pair<const DashPositionBase*, engine::WeakObject>> markers_;
    int totalSegmentsCount_ = 0;
    // Raised by every clean-up: a delayed clean-up of an older course does nothing.
    int course_ = 0;
};

}  // namespace game
