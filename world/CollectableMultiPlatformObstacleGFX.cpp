#include "world/CollectableMultiPlatformObstacleGFX.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"

#include <string>

namespace game {

namespace {

// The pool-aware components below object (not on it: the pool reached those itself).
void respawnBelow(const engine::GameObject& object) {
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

const char* CollectableMultiPlatformObstacleGFX::PoolName(Layout layout) {
    static const std::string names[] = {
        std::string("Collectable") + MultiPlatformObstacleGFX::PoolName(Layout::Bar),
        std::string("Collectable") + MultiPlatformObstacleGFX::PoolName(Layout::Twin),
        std::string("Collectable") + MultiPlatformObstacleGFX::PoolName(Layout::Blades),
        std::string("Collectable") + MultiPlatformObstacleGFX::PoolName(Layout::Block)};
    return names[static_cast<int>(layout)].c_str();
}

engine::GameObject& CollectableMultiPlatformObstacleGFX::make(const Look& look) {
    engine::GameObject& root = engine::GameObject::create("CollectableMultiPlatformObstacleGFX");
    makeParts(root.addComponent<CollectableMultiPlatformObstacleGFX>(), look);
    return root;
}

void CollectableMultiPlatformObstacleGFX::OnSpawn() {
    MultiPlatformObstacleGFX::OnSpawn();
    respawnBelow(gameObject());
}

}  // namespace game
