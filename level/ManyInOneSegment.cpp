/*
 * Builds one course segment out of instances of other segment templates, stacked along the
 * composite's up axis. InstantiateObstacles reads the authored obstacle range of each template,
 * then fetches the instances in spawn order, sets what they share (speed curve, hole position,
 * interpolation offsets) before their Init, and gathers their obstacles and heights afterwards.
 * Pool sizes are worked out once and merged per obstacle and per visual template.
 * ReleaseSubSegments hands the pieces to the cache one by one and then forgets them.
 */
#include "level/ManyInOneSegment.h"

#include "engine/GameObject.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "level/SegmentCacheController.h"
#include "run/InterpolationCurve.h"
#include "world/ObstacleBase.h"

#include <algorithm>
#include <stdexcept>

namespace game {

namespace {

// Merges by template pointer: two sub-segments that use the same obstacle with sizes 12 and 8
// leave one entry of 20. A null template adds nothing.
void addPoolSize(std::vector<std::pair<ManyInOneSegment::TemplatePtr, int>>& sizes,
                 const ManyInOneSegment::TemplatePtr& original, int size) {
    if (original == nullptr) {
        return;
    }
    for (auto& [known, total] : sizes) {
        if (known == original) {
            total += size;
            return;
        }
    }
    sizes.emplace_back(original, size);
}

}  // namespace

void ManyInOneSegment::OnCreated() {
    SegmentBase::OnCreated();
    subSegments_.clear();
    InitializeSubSegmentInstancesCounts();
}

void ManyInOneSegment::InitializeSubSegmentInstancesCounts() {
    // Counts are kept once there is one per template, so changing the spawn order alone does not
    // trigger a recount.
    if (subSegmentInstancesCounts_.size() == subSegmentTemplates.size() && !subSegmentTemplates.empty()) {
        return;
    }
    subSegmentInstancesCounts_.assign(subSegmentTemplates.size(), 0);
    // An order of 0, 1, 0 over two templates gives counts 2 and 1. Indexes out of range are
    // skipped here, whereas InstantiateObstacles throws when it reaches one.
    for (const int index : subSegmentsSpawnOrder) {
        if (index >= 0 && static_cast<std::size_t>(index) < subSegmentInstancesCounts_.size()) {
            ++subSegmentInstancesCounts_[static_cast<std::size_t>(index)];
        }
    }
}

SegmentBase& ManyInOneSegment::templateSegment(const engine::Template& subSegmentTemplate) {
    SegmentBase* segment = SegmentCacheController::Instance().Prototype(subSegmentTemplate);
    if (segment == nullptr) {
        throw std::invalid_argument("sub-segment template " + subSegmentTemplate.name() + " has no segment");
    }
    if (dynamic_cast<ManyInOneSegment*>(segment) != nullptr) {
        // Its pools would count as -1 per instance.
        throw std::invalid_argument("sub-segment template " + subSegmentTemplate.name() +
                                    " is itself a composite");
    }
    return *segment;
}

int ManyInOneSegment::GetPoolsSize() {
    if (!poolSizesBuilt_) {
        // Later calls must not run the loop again, because addPoolSize would add the same sizes on
        // top of the existing totals.
        poolSizesBuilt_ = true;
        InitializeSubSegmentInstancesCounts();
        for (std::size_t k = 0; k < subSegmentTemplates.size(); ++k) {
            SegmentBase& sub = templateSegment(*subSegmentTemplates[k]);
            // A sub-segment with a pool size of 12 that occurs three times in the spawn order adds
            // 36 to its visual and 36 to its obstacle.
            const int size = sub.GetPoolsSize() * subSegmentInstancesCounts_[k];
            addPoolSize(poolSizesByObstacleGfxs_, sub.overrideObstacleGfx, size);
            addPoolSize(poolSizesByObstacles_, sub.obstacleTemplate, size);
        }
    }
    return -1;
}

// Calls GetPoolsSize for its side effect of filling the two size lists; the returned -1 is of no
// use here.
void ManyInOneSegment::CreatePools() {
    (void)GetPoolsSize();
    SegmentCacheController& cache = SegmentCacheController::Instance();
    for (const auto& [gfx, size] : poolSizesByObstacleGfxs_) {
        cache.CacheObstacleGfxs(gfx, size);
    }
    for (const auto& [obstacle, size] : poolSizesByObstacles_) {
        cache.CacheObstacles(obstacle, size);
    }
}

void ManyInOneSegment::Init(bool isFirstInSegmentsGroup, bool moveToInitialPosition,
                            const game::SegmentGroup* segmentGroup) {
    // InstantiateObstacles passes this on to the Init of the sub-segments, so it is stored before
    // the base Init runs.
    moveToInitialPosition_ = moveToInitialPosition;
    // The composite itself stays where it is put; its sub-segments slide in (or not) as they are told.
    SegmentBase::Init(isFirstInSegmentsGroup, false, segmentGroup);
}

// A derived class may reach a protected base member only through its own type. Naming the member
// through ManyInOneSegment yields a pointer to member that can be applied to any SegmentBase.
std::vector<CurvePtr>& ManyInOneSegment::speedCurvesOf(SegmentBase& segment) {
    // The curves are the segment's own state; the composite narrows a sub-segment's choice to one.
    std::vector<CurvePtr> SegmentBase::*curves = &ManyInOneSegment::speedCurves_;
    return segment.*curves;
}

// Has to run before the sub-segment's Init, while its list still offers a choice. With curves A
// and B in the list and B already chosen, the list becomes just B. If several match, the one
// chosen earliest wins; without a match the list stays as it is.
void ManyInOneSegment::shareSpeedCurve(SegmentBase& sub) {
    std::vector<CurvePtr>& curves = speedCurvesOf(sub);
    if (curves.size() <= 1) {
        return;
    }
    for (const CurvePtr& chosen : chosenSpeedInterpolationCurves_) {
        const auto same = std::find_if(curves.begin(), curves.end(), [&](const CurvePtr& curve) {
            return curve->AnimationCurve() == chosen->AnimationCurve();
        });
        if (same != curves.end()) {
            curves = {*same};
            return;
        }
    }
}

// Reads the curve from the first obstacle, so it needs a sub-segment that has been through Init. A
// list of one is skipped: it either offered no choice or was narrowed by shareSpeedCurve to a
// curve already remembered.
void ManyInOneSegment::rememberSpeedCurve(SegmentBase& sub) {
    if (speedCurvesOf(sub).size() <= 1 || sub.Obstacles.empty() || !sub.Obstacles.front()->hasProps()) {
        return;
    }
    const CurvePtr& used = sub.Obstacles.front()->Props().SpeedInterpolationCurve;
    if (used == nullptr) {
        return;
    }
    const engine::Curve& keys = used->AnimationCurve();
    if (std::none_of(chosenSpeedInterpolationCurves_.begin(), chosenSpeedInterpolationCurves_.end(),
                     [&](const CurvePtr& chosen) { return chosen->AnimationCurve() == keys; })) {
        chosenSpeedInterpolationCurves_.push_back(used);
    }
}

void ManyInOneSegment::InstantiateObstacles() {
    InitializeSubSegmentInstancesCounts();
    Obstacles.clear();
    Obstacles.reserve(static_cast<std::size_t>(std::max(ObstaclesCount, 0)));
    PlayerDashPositions.clear();
    subSegmentInformations_.clear();
    for (std::size_t k = 0; k < subSegmentTemplates.size(); ++k) {
        const SegmentBase& authored = templateSegment(*subSegmentTemplates[k]);
        // Entries stand in the same order as subSegmentTemplates, so a template index from the
        // spawn order also finds its record here.
        subSegmentInformations_.emplace_back(subSegmentInstancesCounts_[k], authored.minObstaclesCount,
                                             authored.maxObstaclesCount);
    }
    chosenSpeedInterpolationCurves_.clear();
    // Height doubles as the running offset at which the next sub-segment is placed, starting above
    // the leading gap.
    Height = distanceBeforeObstacles;

    SegmentBase* previous = nullptr;
    for (int n = 0; n < ObstaclesCount; ++n) {
        // The checked access throws std::out_of_range when the spawn order is shorter than
        // ObstaclesCount or names a template that does not exist.
        const int k = subSegmentsSpawnOrder.at(static_cast<std::size_t>(n));
        const TemplatePtr& subTemplate = subSegmentTemplates.at(static_cast<std::size_t>(k));
        const glm::vec3 at = transform().position() + transform().up() * Height;
        engine::GameObject& made =
            SegmentCacheController::Instance().GetSegmentInstance(subTemplate, at, &transform());
        auto* sub = made.getComponent<SegmentBase>();
        if (sub == nullptr || dynamic_cast<ManyInOneSegment*>(sub) != nullptr) {
            // The instance is already a child of the composite, so it is removed before the
            // exception leaves.
            engine::GameObject::destroy(made);
            throw std::invalid_argument("sub-segment template " + subTemplate->name() +
                                        " is not a plain segment");
        }
        shareSpeedCurve(*sub);
        // Obstacles still ends with the last obstacle built before this sub-segment, whose hole
        // position becomes the starting point here. The first sub-segment finds the list empty and
        // gets no override.
        if (!Obstacles.empty() && Obstacles.back()->hasProps()) {
            sub->OverrideInitialNormHoleTargetPositionX =
                Obstacles.back()->Props().NormalizedHoleTargetPositionX;
        }
        // With three instances of 4 to 6 obstacles the average is 5, so the first gets index
        // offset 0 and count offset 10. If it makes 6 obstacles, the second gets 6 and 6 + 5 = 11.
        ManyInOneSubSegmentInformation& information = subSegmentInformations_[static_cast<std::size_t>(k)];
        sub->InterpolationObstacleIndexOffset = information.GetObstacleIndexOffset();
        sub->InterpolationObstaclesCountOffset = information.GetObstaclesCountOffset();
        sub->IsReversed = IsReversed;
        sub->ParentManyInOne = this;
        sub->enableDashPositionAfterSegment = false;
        sub->Init(n == 0, moveToInitialPosition_, SegmentGroup);
        // Comes after this instance has read its offsets, so that its own obstacles shift only the
        // later instances of the same template.
        information.UpdateSubSegmentInformation(sub->ObstaclesCount);
        rememberSpeedCurve(*sub);
        Obstacles.insert(Obstacles.end(), sub->Obstacles.begin(), sub->Obstacles.end());
        subSegments_.push_back(sub);
        // Moves the offset past this sub-segment, so the next one starts where it ends.
        Height += sub->Height;
        AddPlayerDashPositionBetweenSubSegments(*sub, previous);
        ResetPlayerDashPositionsForSegment(*sub);
        previous = sub;
    }
    Height += distanceAfterObstacles;
    if (areDashPositionsInheritedFromSubSegments) {
        for (SegmentBase* sub : subSegments_) {
            for (const DashPositionPtr& position : sub->PlayerDashPositions) {
                // The position objects are shared with the sub-segment, so these changes show up
                // there as well. Clearing the mark must precede AddLastPlayerDashPosition below.
                position->RelatedSegment = this;
                position->IsLastDashPositionForSegment = false;
                PlayerDashPositions.push_back(position);
            }
        }
    }
    AddLastPlayerDashPosition();
}

void ManyInOneSegment::ResetForReuse(const SegmentBase& authored) {
    SegmentBase::ResetForReuse(authored);
    // Drops the pointers without releasing the pieces, which is the work of ReleaseSubSegments.
    // Instance counts and pool sizes stay, since they follow from the templates and not from one
    // build.
    subSegments_.clear();
    chosenSpeedInterpolationCurves_.clear();
    subSegmentInformations_.clear();
    moveToInitialPosition_ = false;
}

void ManyInOneSegment::ReleaseSubSegments() {
    for (SegmentBase* piece : subSegments_) {
        // A piece on its own from here on: the cache takes it (or destroys it) like any segment.
        piece->ParentManyInOne = nullptr;
        if (!piece->IsReusable()) {
            // Out of the composite, so that the composite holds only what its template made.
            piece->transform().setParent(nullptr, true);
        }
        // Last step for a piece, as it may be reused or destroyed from this call on.
        SegmentCacheController::ReleaseSegment(*piece);
    }
    subSegments_.clear();
}

void ManyInOneSegment::AddPlayerDashPositionBetweenSubSegments(SegmentBase& segment,
                                                               SegmentBase* previousSegment) {
    if (!isPlayerAbleToDashBetweenObstacles) {
        return;
    }
    DashPositionBase* before = segment.PlayerDashPositionBeforeSegment.get();
    // The first sub-segment has no neighbour below and is timed from its own position before the
    // segment.
    if (previousSegment != nullptr) {
        const float previousCentre = previousSegment->SegmentPosition.y + previousSegment->Height * 0.5f;
        const float centre = segment.SegmentPosition.y + segment.Height * 0.5f;
        // A previous sub-segment at y 10 with height 20 has its centre at 20, and one at y 30 with
        // height 10 has it at 35, so the position lands at 27.5.
        DashPositionPtr between = CreateIdleDashPosition(
            glm::vec3(0.0f, previousCentre + (centre - previousCentre) * 0.5f, 0.0f), false, false);
        PlayerDashPositions.push_back(between);
        before = between.get();
    }
    for (ObstacleBase* obstacle : segment.Obstacles) {
        obstacle->DashPositionBeforeObstacle = before;
    }
}

// Handles the mode with neither between nor inherited positions: obstacles are pointed at the
// composite's own position below it instead of their sub-segment's.
void ManyInOneSegment::ResetPlayerDashPositionsForSegment(SegmentBase& segment) {
    if (isPlayerAbleToDashBetweenObstacles || areDashPositionsInheritedFromSubSegments) {
        return;
    }
    for (ObstacleBase* obstacle : segment.Obstacles) {
        obstacle->DashPositionBeforeObstacle = PlayerDashPositionBeforeSegment.get();
    }
}

void ManyInOneSegment::DestroyObstacle(ObstacleBase* obstacle) {
    for (SegmentBase* sub : subSegments_) {
        const auto found = std::find(sub->Obstacles.begin(), sub->Obstacles.end(), obstacle);
        if (found != sub->Obstacles.end()) {
            // Done before the base call, after which the obstacle may no longer exist.
            sub->Obstacles.erase(found);
            break;
        }
    }
    SegmentBase::DestroyObstacle(obstacle);
}

}  // namespace game
