/*
 * Extends a platform visual's respawn to everything beneath it: OnSpawn runs the base class's
 * part, then walks the child objects recursively and calls OnSpawn on their Spawnable components.
 */
#include "world/CollectableMultiPlatformObstacleGFX.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace game {

namespace {

// The pool-aware components below object (not on it: the pool reached those itself).
void respawnBelow(const engine::GameObject& object) {
    // The walk begins at the children, so the visual's own OnSpawn isn't called again; each
    // child's components are told before its descendants.
    for (const engine::Transform* child : object.transform().children()) {
        engine::GameObject& below = child->gameObject();
        for (std::size_t i = 0; i < below.componentCount(); ++i) {
            if (auto* spawnable = dynamic_cast<Spawnable*>(&below.componentAt(i))) {
                spawnable->OnSpawn();
            }
        }
        respawnBelow(below);
    }
}

}  // namespace

void CollectableMultiPlatformObstacleGFX::registerType(engine::TypeRegistry& types) {
    auto type = types.component<CollectableMultiPlatformObstacleGFX>("CollectableMultiPlatformObstacleGFX");
    addFields(type);
}

void CollectableMultiPlatformObstacleGFX::OnSpawn() {
    MultiPlatformObstacleGFX::OnSpawn();
    respawnBelow(gameObject());
}

}  // namespace game
