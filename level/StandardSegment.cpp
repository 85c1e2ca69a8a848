/*
 * Builds the standard chain of obstacles, each paired with a pooled visual. InstantiateObstacles
 * prepares the shared values once, then refills the same records for each index, initialises the
 * visual and lets BuildObstacle place and initialise the obstacle. The order within a step
 * matters, since the visual's height is needed for the position and the running Height.
 */
#include "level/StandardSegment.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "level/SegmentCacheController.h"
#include "level/SegmentSpawner.h"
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
    // Each obstacle takes one visual, so both pools get the same size.
    const int size = GetPoolsSize();
    SegmentCacheController& cache = SegmentCacheController::Instance();
    cache.CacheObstacleGfxs(overrideObstacleGfx, size);
    cache.CacheObstacles(obstacleTemplate, size);
}

void StandardSegment::InstantiateObstacles() {
    // Checked before BeginLayout, so a segment lacking either template fails before any layout
    // work.
    if (overrideObstacleGfx == nullptr || obstacleTemplate == nullptr) {
        throw std::invalid_argument("segment " + gameObject().name() + " needs an obstacle and its visual");
    }
    BeginLayout();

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
            // Gaps lie only between obstacles: three visuals of height 1 with gaps of 2 add 1 + 2
            // + 1 + 2 + 1 = 7 to Height.
            Height += GetDistanceBetweenObstacles(i);
        }
        FillShake(i, record);
        record.HoleWidthModificationValuePerSecond = GetHoleWidthModificationValuePerSecond(i);
        record.HoleWidthModificationMinValue = GetHoleWidthModificationMinValue(i);

        ObstacleGFXBase& gfx = SegmentSpawner::InstantiateObstacleGfxTemplate(*overrideObstacleGfx);
        record.ObstacleGFX = &gfx;
        gfxRecord.HoleWidth = GetObstacleHoleWidth(i);
        gfx.Init(gfxRecord);

        FillMovement(i, record);

        FillObstacleRotations(i, record);

        ObstacleBase& obstacle = BuildObstacle(i, record, gfxRecord, gfx);
        Obstacles.push_back(&obstacle);
        Height += gfx.GfxHeight();
        AddPlayerDashPositionInsideSegment(obstacle, previous, i == ObstaclesCount - 1, nullptr);
        previous = &obstacle;
    }
    FinishLayout();
}

ObstacleBase& StandardSegment::BuildObstacle(int, ObstacleBaseProperties& record, ObstacleGfxBaseProperties&,
                                             ObstacleGFXBase& gfx) {
    ObstacleBase& instance = GetObstacleInstance();
    // Neither object is in Obstacles yet, so both are released here before the throw.
    if (dynamic_cast<StandardObstacle*>(&instance) == nullptr) {
        gfx.DestroySelf();
        engine::GameObject::destroy(instance.gameObject());
        throw std::bad_cast();
    }
    const glm::vec3 position = GetObstaclePosition(gfx.GfxHeight());
    // Obstacle and visual share one position, set before Init runs.
    instance.transform().setPosition(position);
    gfx.transform().setPosition(position);
    instance.Init(record);
    // Set after Init: the hole starts changing right away unless it is to wait for the player to
    // enter the segment.
    instance.setModifyHoleWidthOverTimeEnabled(!startHoleWidthModificationWhenPlayerEntersSegment);
    return instance;
}

}  // namespace game
