#include "world/WorldTypes.h"

#include "world/Background.h"
#include "world/BackgroundZoomer.h"
#include "world/EffectsController.h"
#include "world/GfxEffects.h"
#include "world/MaterialOffsetScroller.h"
#include "world/ObstacleColorSetters.h"
#include "world/PlayerColorSetters.h"
#include "world/PooledEffects.h"
#include "world/SceneColorSetters.h"
#include "world/StandardObstacle.h"
#include "world/StandardObstacleGFX.h"
#include "world/StarFieldRandomizer.h"

namespace game {

void registerWorldTypes(engine::TypeRegistry& types) {
    registerObstacleColorSetters(types);
    registerPlayerColorSetters(types);
    registerSceneColorSetters(types);
    Background::registerType(types);
    BackgroundZoomer::registerType(types);
    EffectsController::registerType(types);
    StarFieldRandomizer::registerType(types);
    StarFieldScroller::registerType(types);
    MaterialOffsetScroller::registerType(types);
    GfxFlasher::registerType(types);
    GfxRotator::registerType(types);
    GfxMover::registerType(types);
    DistanceBasedTrailRenderer::registerType(types);
    TrailRendererResetter::registerType(types);
    GridEnergyZOrderSetter::registerType(types);
    ParticleSeedRandomizer::registerType(types);
    RendererSorter::registerType(types);
    StandardObstacleGFX::registerType(types);
    types.component<StandardObstacle>("StandardObstacle");
}

}  // namespace game
