/*
 * Registers the ship's colour setters by name, and turns a painted shared material white when the
 * object holding the resetter is destroyed.
 */
#include "world/PlayerColorSetters.h"

#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"

namespace game {

void SharedMaterialColorResetter::onDestroy() {
    // An object without a renderer is left alone, and paint::write does nothing when the renderer
    // has no shared material.
    if (auto* renderer = gameObject().getComponent<engine::Renderer>()) {
        paint::write(*renderer, engine::Colour::white());
    }
}

void registerPlayerColorSetters(engine::TypeRegistry& types) {
    types.component<PlayerCoreColorSetterMesh>("PlayerCoreColorSetterMesh");
    types.component<PlayerTintColorSetter>("PlayerTintColorSetter");
    types.component<PlayerCoreColorSetterSprite>("PlayerCoreColorSetterSprite");
    types.component<PlayerGridEnergyColorSetterLineRenderer>("PlayerGridEnergyColorSetterLineRenderer");
    types.component<PlayerGridEnergyColorSetterParticle>("PlayerGridEnergyColorSetterParticle");
    types.component<PlayerGridEnergyColorSetterSprite>("PlayerGridEnergyColorSetterSprite");
    // The one setter here with a field: left false, a two-colour start colour collapses into one
    // constant colour.
    types.component<PlayerCoreColorSetterParticle>("PlayerCoreColorSetterParticle")
        .field("replaceBothParticleSystemColors",
               &PlayerCoreColorSetterParticle::replaceBothParticleSystemColors);
    types.component<SharedMaterialColorResetter>("SharedMaterialColorResetter");
}

}  // namespace game
