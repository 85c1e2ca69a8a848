#pragma once
// PoolManager: the object pool of pooled visuals and pick-ups. Completed by the level-generation issue
// (pools by template, delayed despawn). What stands: a spawn that makes a fresh copy of a template and a
// despawn that destroys it; and pools by name for objects built in code (obstacle visuals): a despawned
// object of a pool goes inactive into it and the next spawn of that name takes it back. Components of a
// pooled object that are Spawnable hear both moves.

#include "engine/ObjectId.h"
#include "engine/Template.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <functional>
#include <string>

namespace game {

class Spawnable {
public:
    virtual ~Spawnable() = default;
    virtual void OnSpawn() {}
    virtual void OnDespawn() {}
};

class PoolManager {
public:
    static engine::GameObject& Spawn(const engine::Template& original, glm::vec3 position,
                                     glm::quat rotation = glm::quat(1, 0, 0, 0));
    static engine::GameObject& Spawn(const engine::Template& original);
    // An object of the pool poolName: one that lies in the pool, or a new one from make. It is placed at
    // the root, active, at position and rotation, and its Spawnable components hear OnSpawn.
    static engine::GameObject& Spawn(const std::string& poolName,
                                     const std::function<engine::GameObject&()>& make, glm::vec3 position,
                                     glm::quat rotation = glm::quat(1, 0, 0, 0));
    // An object of a pool goes back into it (OnDespawn, inactive, at the root); any other is destroyed.
    static void Despawn(engine::GameObject& object);
    // The objects lying in the pool poolName (of the current engine).
    [[nodiscard]] static std::size_t PooledCount(const std::string& poolName);
};

}  // namespace game
