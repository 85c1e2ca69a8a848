/*
 * Gathers the registration of the world's component types into one call on a registry that the
 * caller owns. Some types are entered here directly under a text name, while others are passed on
 * to their own static function or to a function that serves a group of types. Those functions can
 * chain fields onto the entry, as the wall visual and the star field do, so that content can set
 * them. The registry is the one thing the calls share.
 */
#include "world/WorldTypes.h"

#include "world/AtlasedSpriteTileSetter.h"
#include "world/Background.h"
#include "world/BackgroundElement.h"
#include "world/BackgroundElementSpawner.h"
#include "world/BackgroundTileScroller.h"
#include "world/BackgroundZoomer.h"
#include "world/ClosingStandardObstacle.h"
#include "world/CollectableMultiPlatformObstacleGFX.h"
#include "world/DoubleSpearObstaclePart.h"
#include "world/EffectsController.h"
#include "world/GfxEffects.h"
#include "world/GraphicsTierDebugger.h"
#include "world/LaserBeam.h"
#include "world/LaserBeamChargeUpSpriteRenderer.h"
#include "world/LaserBeamScroller.h"
#include "world/LaserObstacle.h"
#include "world/MaterialOffsetScroller.h"
#include "world/ObstacleColorSetters.h"
#include "world/PlayerColorSetters.h"
#include "world/PooledEffects.h"
#include "world/RotatingMultiPlatformObstacle.h"
#include "world/SceneColorSetters.h"
#include "world/ScrollingMultiPlatformObstacle.h"
#include "world/SpearObstacleGFX.h"
#include "world/StandardObstacle.h"
#include "world/StandardObstacleGFX.h"
#include "world/StarFieldRandomizer.h"
#include "world/TemplateObstacleGFX.h"

namespace game {

// A new component type of this folder needs a call here, or inside one of the functions called
// here, to be entered along with the rest.
void registerWorldTypes(engine::TypeRegistry& types) {
    registerObstacleColorSetters(types);
    registerPlayerColorSetters(types);
    registerSceneColorSetters(types);
    Background::registerType(types);
    BackgroundZoomer::registerType(types);
    EffectsController::registerType(types);
    StarFieldRandomizer::registerType(types);
    // The scroller shares a header with the randomizer but has an entry of its own, since neither
    // function registers the other's type.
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
    // Goes through the type's own function because that also adds the required parts field; a bare
    // component call would enter the name without it.
    StandardObstacleGFX::registerType(types);
    // Entries made this way get a name and no fields at this point. The text is separate from the
    // class name, so renaming the class in code leaves the registered name as it was, and changing
    // the text changes what scenes and tools must look up.
    types.component<StandardObstacle>("StandardObstacle");
    types.component<ClosingStandardObstacle>("ClosingStandardObstacle");
    // The obstacle kinds are built by their segments in code, registered so scenes and tools know them by
    // name (and delayed calls find their methods); their visuals are templates.
    types.component<SpearObstacle>("SpearObstacle");
    SpearObstacleGFX::registerType(types);
    types.component<DoubleSpearObstaclePart>("DoubleSpearObstaclePart");
    types.component<LaserObstacle>("LaserObstacle");
    LaserObstacleGFX::registerType(types);
    LaserBeam::registerType(types);
    types.component<LaserBeamChargeUpSpriteRenderer>("LaserBeamChargeUpSpriteRenderer");
    LaserBeamScroller::registerType(types);
    types.component<MultiPlatformObstacle>("MultiPlatformObstacle");
    ScrollingMultiPlatformObstacle::registerType(types);
    types.component<RotatingMultiPlatformObstacle>("RotatingMultiPlatformObstacle");
    // This base visual and the pick-up carrier below have separate entries, and the carrier's
    // template kind gets a third from the last call, with its own required movement field.
    MultiPlatformObstacleGFX::registerType(types);
    CollectableMultiPlatformObstacleGFX::registerType(types);
    BackgroundElement::registerType(types);
    BackgroundScrollingElementBase::registerType(types);  // the ScrollSpace enum the kinds use
    BackgroundScrollingStandaloneElement::registerType(types);
    BackgroundScrollingTileElement::registerType(types);
    BackgroundElementSpawner::registerType(types);
    BackgroundTileScroller::registerType(types);
    AtlasedSpriteTileSetter::registerType(types);
    SpeedBasedRotator::registerType(types);
    GraphicsTierDebugger::registerType(types);
    // The carriers of the rows' pick-ups.
    registerTemplateObstacleGfxTypes(types);
}

}  // namespace game
