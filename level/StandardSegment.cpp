#include "level/StandardSegment.h"

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Transform.h"
#include "level/SegmentCacheController.h"
#include "level/SegmentSpawner.h"
#include "run/Extensions.h"
#include "world/ObstacleBase.h"
#include "world/ObstacleGFXBase.h"
#include "world/StandardObstacle.h"

#include <stdexcept>
#include <typeinfo>

namespace game {

void StandardSegment::registerType(engine::TypeRegistry& types) {
    registerSegmentFields(types.component<StandardSegment>("StandardSegment"));
}

void StandardSegment::CreatePools() {
    const int size = GetPoolsSize();
    SegmentCacheController& cache = SegmentCacheController::Instance();
    cache.CacheObstacleGfxs(overrideObstacleGfx, size);
    cache.CacheObstacles(obstacleTemplate, size);
}

void StandardSegment::InstantiateObstacles() {
    if (overrideObstacleGfx == nullptr || obstacleTemplate == nullptr) {
        throw std::invalid_argument("segment " + gameObject().name() + " needs an obstacle and its visual");
    }
    Obstacles.clear();
    Obstacles.reserve(static_cast<std::size_t>(std::max(ObstaclesCount, 0)));
    Height = distanceBeforeObstacles;
    PlayerDashPositions.clear();
    // One before each obstacle at most, and the last: one allocation instead of one per doubling.
    PlayerDashPositions.reserve(static_cast<std::size_t>(std::max(ObstaclesCount, 0)) + 2);

    ObstacleBaseProperties record;
    ObstacleGfxBaseProperties gfxRecord(this);
    gfxRecord.InstantiateVisualElements = true;
    FillSharedMotion(record);
    record.NormalizedHoleTargetPositionX = GetInitialNormalizedHoleTargetPositionX();
    record.MovementDirection = GetInitialDirection();
    record.ModifyHoleWidthOverTime = modifyHoleWidthOverTime;
    record.StartHoleWidthModificationWhenPlayerEntersSegment =
        startHoleWidthModificationWhenPlayerEntersSegment;
    record.ModifyHoleWidthOverTimeCurve = holeWidthCurve_;

    ObstacleBase* previous = nullptr;
    for (int i = 0; i < ObstaclesCount; ++i) {
        if (i > 0) {
            Height += GetDistanceBetweenObstacles(i);
        }
        record.ShakeCycleTime = GetShakeCycleTime(i);
        record.ShakeAmplitude = GetShakeAmplitude(i);
        record.ShakeStartDirection =
            randomShakeStartDirection ? (Extensions::GetBoolRandomValue() ? 1.0f : -1.0f) : 1.0f;
        record.HoleWidthModificationValuePerSecond = GetHoleWidthModificationValuePerSecond(i);
        record.HoleWidthModificationMinValue = GetHoleWidthModificationMinValue(i);

        ObstacleGFXBase& gfx = SegmentSpawner::InstantiateObstacleGfxTemplate(*overrideObstacleGfx);
        record.ObstacleGFX = &gfx;
        gfxRecord.HoleWidth = GetObstacleHoleWidth(i);
        gfx.Init(gfxRecord);

        if (record.NormalizedHoleTargetPositionX.has_value()) {
            record.NormalizedHoleTargetPositionX =
                GetNextNormalizedHoleTargetPositionX(*record.NormalizedHoleTargetPositionX, i);
        }
        record.MovementSpeed = GetMovementSpeed(i);
        record.MovementDirection = GetMovementDirection(record.MovementDirection);
        record.LeftMovementLimitOffset = GetLeftMovementLimitOffset(i);
        record.RightMovementLimitOffset = GetRightMovementLimitOffset(i);

        record.Rotation.RotationSpeed = rotationProperties.GetRotationSpeed(i);
        record.Rotation.RotationDirection = rotationProperties.GetRotationDirection();
        record.Rotation.InitialRotationZ = rotationProperties.GetInitialRotationZ(i);
        record.Rotation.NormalizedRotationPositionX = rotationProperties.GetNormalizedRotationPositionX();
        rotationProperties.CalculateRotationLimitAngles(i, record.Rotation);

        record.GfxRotation.RotationSpeed = gfxRotationProperties.GetRotationSpeed(i);
        record.GfxRotation.RotationDirection = gfxRotationProperties.GetRotationDirection();
        record.GfxRotation.InitialRotationZ = gfxRotationProperties.GetInitialRotationZ(i);
        gfxRotationProperties.CalculateRotationLimitAngles(i, record.GfxRotation);

        ObstacleBase& obstacle = BuildObstacle(i, record, gfxRecord, gfx);
        Obstacles.push_back(&obstacle);
        Height += gfx.GfxHeight();
        AddPlayerDashPositionInsideSegment(obstacle, previous, i == ObstaclesCount - 1, nullptr);
        previous = &obstacle;
    }
    Height += distanceAfterObstacles;
    AddLastPlayerDashPosition();
}

ObstacleBase& StandardSegment::BuildObstacle(int, ObstacleBaseProperties& record, ObstacleGfxBaseProperties&,
                                             ObstacleGFXBase& gfx) {
    ObstacleBase& instance = GetObstacleInstance();
    if (dynamic_cast<StandardObstacle*>(&instance) == nullptr) {
        gfx.DestroySelf();
        engine::GameObject::destroy(instance.gameObject());
        throw std::bad_cast();
    }
    const glm::vec3 position = GetObstaclePosition(gfx.GfxHeight());
    instance.transform().setPosition(position);
    gfx.transform().setPosition(position);
    instance.Init(record);
    instance.setModifyHoleWidthOverTimeEnabled(!startHoleWidthModificationWhenPlayerEntersSegment);
    return instance;
}

}  // namespace game
