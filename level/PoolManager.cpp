#include "level/PoolManager.h"

#include "engine/GameObject.h"

namespace game {

engine::GameObject& PoolManager::Spawn(const engine::Template& original, glm::vec3 position,
                                       glm::quat rotation) {
    return original.instantiate(position, rotation, nullptr);
}

engine::GameObject& PoolManager::Spawn(const engine::Template& original) {
    return Spawn(original, glm::vec3(0.0f));
}

void PoolManager::Despawn(engine::GameObject& object) {
    engine::GameObject::destroy(object);
}

}  // namespace game
