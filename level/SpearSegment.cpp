/*
 * Lays out a column of spears in index order and picks the side each one comes from.
 * InstantiateObstacles refills one movement record and one visual record for every spear, so a
 * value that is not refilled carries over to the next. The side is such a value: it is read as the
 * previous side and then replaced by the new one. Height gains the gap before a spear is placed
 * and the visual's height afterwards.
 */
#include "level/SpearSegment.h"

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "level/SegmentSpawner.h"
#include "world/ObstacleGFXBase.h"
#include "world/SpearObstacle.h"

#include <stdexcept>
#include <string>
#include <typeinfo>

namespace game {

void throwUnknownScreenSide(ScreenSide side) {
    throw std::invalid_argument("Unknown ScreenSide: " + std::to_string(static_cast<int>(side)));
}

ScreenSide oppositeScreenSide(ScreenSide side) {
    return side == ScreenSide::Left ? ScreenSide::Right : ScreenSide::Left;
}

ScreenSide randomScreenSide() {
    return engine::Random::game().range(0, 2) == 0 ? ScreenSide::Left : ScreenSide::Right;
}

ScreenSide SpearSegment::GetObstacleSide(int obstacleIndex,
                                         std::optional<float> normalizedHoleTargetPositionX,
                                         ScreenSide prevObstacleSide) {
    (void)normalizedHoleTargetPositionX;
    // The cycles use the previous side only from the second spear on. If the first flip of Cycle
    // gives Right, the column runs Right, Left, Right.
    switch (spawnScreenSide) {
        case ScreenSide::Left:
        case ScreenSide::Right:
            return spawnScreenSide;
        case ScreenSide::Random:
            return randomScreenSide();
        case ScreenSide::Cycle:
            return obstacleIndex == 0 ? randomScreenSide() : oppositeScreenSide(prevObstacleSide);
        case ScreenSide::CycleLeftFirst:
            return obstacleIndex == 0 ? ScreenSide::Left : oppositeScreenSide(prevObstacleSide);
        case ScreenSide::CycleRightFirst:
            return obstacleIndex == 0 ? ScreenSide::Right : oppositeScreenSide(prevObstacleSide);
    }
    // Reached only by a value outside the six cases; the call does not return, so no side is
    // needed after it.
    throwUnknownScreenSide(spawnScreenSide);
}

void SpearSegment::FillPartsRotation(int i, ObstacleRotationProperties& entry) {
    entry.RotationSpeed = gfxPartsRotationProperties.GetRotationSpeed(i);
    entry.RotationDirection = gfxPartsRotationProperties.GetRotationDirection();
    entry.InitialRotationZ = gfxPartsRotationProperties.GetInitialRotationZ(i);
    // Comes last, so the entry it receives already has its speed, direction and initial angle.
    gfxPartsRotationProperties.CalculateRotationLimitAngles(i, entry);
}

ObstacleGfxBaseProperties& SpearSegment::VisualRecord() {
    // The record outlives a build; without this reset a reused segment would start with the last
    // build's hole width and parts.
    visualRecord_.HoleWidth = 0.0f;
    visualRecord_.InstantiateVisualElements = true;
    visualRecord_.GfxPartsRotations.clear();
    return visualRecord_;
}

void SpearSegment::InstantiateObstacles() {
    BeginLayout();

    SpearObstacleProperties record;
    ObstacleGfxBaseProperties& gfxRecord = VisualRecord();
    FillSharedMotion(record);
    record.NormalizedHoleTargetPositionX = GetInitialNormalizedHoleTargetPositionX();
    record.MovementDirection = GetInitialDirection();
    // No side before the first spear: a cycle's first pick is its own.
    record.ObstacleSide = static_cast<ScreenSide>(0);
    // A single entry serves the whole column; FillPartsRotation overwrites its per-spear values in
    // the loop.
    gfxRecord.GfxPartsRotations.assign(1, ObstacleRotationProperties{});
    FillRotation(gfxRecord.GfxPartsRotations[0], gfxPartsRotationProperties);

    SpearObstacle* previous = nullptr;
    for (int i = 0; i < ObstaclesCount; ++i) {
        if (i > 0) {
            Height += GetDistanceBetweenObstacles(i);
        }
        FillShake(i, record);
        ObstacleGFXBase& gfx = SegmentSpawner::InstantiateObstacleGfxTemplate(*overrideObstacleGfx);
        record.ObstacleGFX = &gfx;
        gfxRecord.HoleWidth = GetObstacleHoleWidth(i);
        FillPartsRotation(i, gfxRecord.GfxPartsRotations[0]);
        // The visual is initialised before its height is read for the spear's position and for
        // Height.
        gfx.Init(gfxRecord);
        FillMovement(i, record);
        record.ObstacleSide = GetObstacleSide(i, record.NormalizedHoleTargetPositionX, record.ObstacleSide);
        FillObstacleRotations(i, record);
        // The obstacle template must yield a SpearObstacle; anything else ends the build with
        // bad_cast.
        auto* spear = dynamic_cast<SpearObstacle*>(&GetObstacleInstance());
        if (spear == nullptr) {
            throw std::bad_cast();
        }
        const glm::vec3 p = GetObstaclePosition(gfx.GfxHeight());
        spear->transform().setPosition(p);
        gfx.transform().setPosition(p);
        spear->Init(record);
        Obstacles.push_back(spear);
        Height += gfx.GfxHeight();
        // The first spear has no previous one, and the flag is true only for the last: with three
        // spears, at i = 2.
        AddPlayerDashPositionInsideSegment(*spear, previous, i == ObstaclesCount - 1, nullptr);
        previous = spear;
    }
    FinishLayout();
}

}  // namespace game
