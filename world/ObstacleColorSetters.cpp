/*
 * Registers the obstacle colour setters with the engine's type registry, each under its own class
 * name. Those that choose between a normal and a Special palette entry also expose their isSpecial
 * flag as a field; the grid-energy setters have a single entry and so no flag.
 */
#include "world/ObstacleColorSetters.h"

#include "engine/TypeRegistry.h"

namespace game {

namespace {
template <class T>
void registerSpecial(engine::TypeRegistry& types, const char* name) {
    // T inherits isSpecial, so &T::isSpecial has the type of a base's member pointer; the cast
    // makes it a member of T itself.
    types.component<T>(name).field("isSpecial", static_cast<bool T::*>(&T::isSpecial));
}
}  // namespace

void registerObstacleColorSetters(engine::TypeRegistry& types) {
    registerSpecial<ObstacleMainColorSetterSprite>(types, "ObstacleMainColorSetterSprite");
    registerSpecial<ObstacleMainColorSetterLineRenderer>(types, "ObstacleMainColorSetterLineRenderer");
    registerSpecial<ObstacleMainColorSetterParticleSystem>(types, "ObstacleMainColorSetterParticleSystem");
    registerSpecial<ObstacleTintColorSetter>(types, "ObstacleTintColorSetter");
    types.component<ObstacleGridEnergyColorSetterParticleSystem>(
        "ObstacleGridEnergyColorSetterParticleSystem");
    types.component<ObstacleGridEnergyColorSetterTrailRenderer>("ObstacleGridEnergyColorSetterTrailRenderer");
}

}  // namespace game
