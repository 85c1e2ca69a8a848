/*
 * Lays out the segment row by row, giving each row a left and a right part at the same position,
 * with opposite movement directions. One motion record and one visual record are refilled for each
 * row and passed to the Init of both parts, so the order matters: the left part is initialised
 * before the fields that differ for the right one are changed. Height accumulates the gaps and row
 * heights as the loop climbs.
 */
#include "level/DoubleSpearSegment.h"

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "level/SegmentSpawner.h"
#include "world/DoubleSpearObstaclePart.h"
#include "world/ObstacleGFXBase.h"

#include <stdexcept>
#include <typeinfo>

namespace game {

namespace {

constexpr const char* NotUsed = "This method is not used for the DoubleSpearSegment";

// Turns an obstacle of the wrong kind into an exception at once, so the layout code can use the
// result without a null test.
DoubleSpearObstaclePart& partInstance(ObstacleBase& obstacle) {
    auto* part = dynamic_cast<DoubleSpearObstaclePart*>(&obstacle);
    if (part == nullptr) {
        throw std::bad_cast();
    }
    return *part;
}

}  // namespace

ScreenSide DoubleSpearSegment::GetObstacleSide(int, std::optional<float>, ScreenSide) {
    throw std::logic_error(NotUsed);
}

float DoubleSpearSegment::GetMovementDirection(float) {
    throw std::logic_error(NotUsed);
}

void DoubleSpearSegment::InstantiateObstacles() {
    BeginLayout(2);  // a left and a right part per row

    DoubleSpearObstaclePartProperties record;
    ObstacleGfxBaseProperties& gfxRecord = VisualRecord();
    FillSharedMotion(record);
    // Exactly one default entry, whatever the record held before. The reference below points into
    // this vector, so the vector must not be resized while rows are built.
    gfxRecord.GfxPartsRotations.assign(1, ObstacleRotationProperties{});
    ObstacleRotationProperties& parts = gfxRecord.GfxPartsRotations[0];
    FillRotation(parts, gfxPartsRotationProperties);
    record.StopMovingAtTarget = stopMovingAtTarget;
    // Parts shake only once they stand at their target.
    record.ShakeAtTarget = isShaking;
    record.IsShaking = false;
    record.NormalizedHoleTargetPositionX = GetInitialNormalizedHoleTargetPositionX();

    DoubleSpearObstaclePart* previousLeft = nullptr;
    for (int i = 0; i < ObstaclesCount; ++i) {
        // The gap lies between rows, so the first row gets none: three rows add two gaps and three
        // row heights.
        if (i > 0) {
            Height += GetDistanceBetweenObstacles(i);
        }
        // Each row's hole is derived from the one before, starting from the initial position;
        // without an initial position the value stays empty for all rows.
        if (record.NormalizedHoleTargetPositionX.has_value()) {
            record.NormalizedHoleTargetPositionX =
                GetNextNormalizedHoleTargetPositionX(*record.NormalizedHoleTargetPositionX, i);
        }
        record.MovementSpeed = GetMovementSpeed(i);
        record.LeftMovementLimitOffset = GetLeftMovementLimitOffset(i);
        record.RightMovementLimitOffset = GetRightMovementLimitOffset(i);
        FillObstacleRotations(i, record);
        gfxRecord.HoleWidth = GetObstacleHoleWidth(i);
        FillPartsRotation(i, parts);

        // Left part.
        ObstacleGFXBase& leftGfx = SegmentSpawner::InstantiateObstacleGfxTemplate(*overrideObstacleGfx);
        record.ObstacleGFX = &leftGfx;
        leftGfx.Init(gfxRecord);
        const glm::vec3 p = GetObstaclePosition(leftGfx.GfxHeight());
        DoubleSpearObstaclePart& left = partInstance(GetObstacleInstance());
        leftGfx.transform().setPosition(p);
        left.transform().setPosition(p);
        FillShake(i, record);
        record.ObstacleSide = ScreenSide::Left;
        record.MovementDirection = 1.0f;
        left.Init(record);
        Obstacles.push_back(&left);

        // The reference leads into gfxRecord, so the flip reaches the right visual's Init below;
        // the left visual has already been initialised.
        if (!useInverseGfxRotations) {
            parts.RotationDirection = -parts.RotationDirection;
        }

        // Right part, at the same place.
        ObstacleGFXBase& rightGfx = SegmentSpawner::InstantiateObstacleGfxTemplate(*overrideObstacleGfx);
        record.ObstacleGFX = &rightGfx;
        rightGfx.Init(gfxRecord);
        DoubleSpearObstaclePart& right = partInstance(GetObstacleInstance());
        rightGfx.transform().setPosition(p);
        right.transform().setPosition(p);
        record.ObstacleSide = ScreenSide::Right;
        record.MovementDirection = -1.0f;
        if (useInverseRotations) {
            record.Rotation.InitialRotationZ = -record.Rotation.InitialRotationZ;
            record.Rotation.RotationDirection = -record.Rotation.RotationDirection;
        }
        right.Init(record);
        Obstacles.push_back(&right);

        // Added once per row, since both parts stand at the same height.
        Height += rightGfx.GfxHeight();
        rowSiblings_.assign(1, &right);
        // The left part stands for the row and the right one is passed as its sibling. On the
        // first row previousLeft is null.
        AddPlayerDashPositionInsideSegment(left, previousLeft, i == ObstaclesCount - 1, &rowSiblings_);
        previousLeft = &left;
    }
    FinishLayout();
}

}  // namespace game
