#include "world/WorldTypes.h"

#include "world/Background.h"
#include "world/EffectsController.h"
#include "world/ObstacleColorSetters.h"
#include "world/PlayerColorSetters.h"
#include "world/SceneColorSetters.h"

namespace game {

void registerWorldTypes(engine::TypeRegistry& types) {
    registerObstacleColorSetters(types);
    registerPlayerColorSetters(types);
    registerSceneColorSetters(types);
    Background::registerType(types);
    EffectsController::registerType(types);
}

}  // namespace game
