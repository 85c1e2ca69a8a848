#pragma once
// ManyInOneSegment: one segment made of instances of other segment templates (sub-segments), stacked in
// a fixed order. Towards the spawner it is one segment (one entry in the course, one list of obstacles, one
// height, one last dash position); each sub-segment builds, mirrors and slides in as a segment of its own.
// The interpolation of each sub-segment template runs across all its instances as if they were one long
// segment, each hole continues where the previous sub-segment's ended, and sub-segments that list the same
// speed curves move with the same one.
//
// How the ship's dash positions join the parts (one way at a time):
// - between positions (isPlayerAbleToDashBetweenObstacles): one position halfway between the centres of
//   each pair of sub-segments; all obstacles of a sub-segment are timed from the position below it;
// - inherited positions (areDashPositionsInheritedFromSubSegments): the sub-segments' own positions become
//   the composite's, none marked last until the composite's own last one;
// - neither: no intermediate positions; the whole composite is crossed from the position below it.
//
// minObstaclesCount..maxObstaclesCount is the number of sub-segments; subSegmentsSpawnOrder names the
// template of each (it holds at least maxObstaclesCount valid indexes). Sub-segments come from the segment
// cache and are children of the composite while it lasts; their obstacles are listed in the composite's
// Obstacles and are destroyed through it. When the composite goes back to the cache its pieces go back
// first, each to be reused (or destroyed) as a segment of its own; a composite destroyed outright takes
// them with it.

#include "level/ManyInOneSubSegmentInformation.h"
#include "level/SegmentBase.h"

#include <typeinfo>
#include <utility>
#include <vector>

namespace game {

class ManyInOneSegment : public SegmentBase {
public:
    using TemplatePtr = std::shared_ptr<const engine::Template>;

    std::vector<TemplatePtr> subSegmentTemplates;
    std::vector<int> subSegmentsSpawnOrder;
    bool areDashPositionsInheritedFromSubSegments = false;
    // Read by the ship's side-gravitation state when it ends: it switches off the colliders it leaves behind.
    bool disableCollidersOnSideGravitation = false;

    [[nodiscard]] const std::vector<SegmentBase*>& SubSegments() const { return subSegments_; }
    [[nodiscard]] const std::vector<TemplatePtr>& SubSegmentTemplates() const { return subSegmentTemplates; }
    [[nodiscard]] bool DisableCollidersOnSideGravitation() const { return disableCollidersOnSideGravitation; }
    // How often each template occurs in the spawn order (all entries, used or not).
    [[nodiscard]] const std::vector<int>& SubSegmentInstancesCounts() const {
        return subSegmentInstancesCounts_;
    }
    [[nodiscard]] const std::vector<ManyInOneSubSegmentInformation>& SubSegmentInformations() const {
        return subSegmentInformations_;
    }
    // The pools the composite fills, per visual and per obstacle template, in the order first met.
    [[nodiscard]] const std::vector<std::pair<TemplatePtr, int>>& PoolSizesByObstacleGfxs() const {
        return poolSizesByObstacleGfxs_;
    }
    [[nodiscard]] const std::vector<std::pair<TemplatePtr, int>>& PoolSizesByObstacles() const {
        return poolSizesByObstacles_;
    }

    // Only the composite itself: its pieces are reused on their own.
    [[nodiscard]] bool IsReusable() const override { return typeid(*this) == typeid(ManyInOneSegment); }
    void ResetForReuse(const SegmentBase& authored) override;
    void ReleaseSubSegments() override;
    void Init(bool isFirstInSegmentsGroup, bool moveToInitialPosition,
              const game::SegmentGroup* segmentGroup) override;
    // Always -1: the composite's pools are per template (the first call builds them).
    [[nodiscard]] int GetPoolsSize() override;
    void CreatePools() override;
    void InstantiateObstacles() override;
    // The composite does not move: each sub-segment slides in and tells its own obstacles.
    void NotifyAllObstaclesForSegmentMovementCompletion() override {}
    // Also forgets the obstacle in its sub-segment, so no list keeps a destroyed obstacle.
    void DestroyObstacle(ObstacleBase* obstacle) override;

    void InitializeSubSegmentInstancesCounts();
    void AddPlayerDashPositionBetweenSubSegments(SegmentBase& segment, SegmentBase* previousSegment);
    void ResetPlayerDashPositionsForSegment(SegmentBase& segment);

protected:
    void OnCreated() override;

private:
    // The segment of a sub-segment template as authored.
    [[nodiscard]] static SegmentBase& templateSegment(const engine::Template& subSegmentTemplate);
    // The speed curves a sub-segment draws from (the instance's own list).
    [[nodiscard]] static std::vector<CurvePtr>& speedCurvesOf(SegmentBase& segment);
    void shareSpeedCurve(SegmentBase& sub);
    void rememberSpeedCurve(SegmentBase& sub);

    std::vector<SegmentBase*> subSegments_;
    // The curves sub-segments moved with (compared by their keys), in the order they were first chosen.
    std::vector<CurvePtr> chosenSpeedInterpolationCurves_;
    std::vector<ManyInOneSubSegmentInformation> subSegmentInformations_;
    bool moveToInitialPosition_ = false;
    std::vector<int> subSegmentInstancesCounts_;
    std::vector<std::pair<TemplatePtr, int>> poolSizesByObstacleGfxs_;
    std::vector<std::pair<TemplatePtr, int>> poolSizesByObstacles_;
    bool poolSizesBuilt_ = false;
};

}  // namespace game
