#pragma once
// PoolManager: the object pool of pooled visuals and pick-ups. Completed by the level-generation issue
// (pools by template name, spawn and despawn hooks, delayed despawn). What stands: a spawn that makes a
// fresh copy of the template and a despawn that destroys it.

#include "engine/Template.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace game {

class PoolManager {
public:
    static engine::GameObject& Spawn(const engine::Template& original, glm::vec3 position,
                                     glm::quat rotation = glm::quat(1, 0, 0, 0));
    static engine::GameObject& Spawn(const engine::Template& original);
    static void Despawn(engine::GameObject& object);
};

}  // namespace game
