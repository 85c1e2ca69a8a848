#pragma once
// BloodController: an effect that removes itself (back to its pool, or destroyed) once the current state
// of the animator on its object has played for its length.

#include "engine/Animator.h"
#include "engine/Component.h"
#include "level/PoolManager.h"

namespace engine {
class TypeRegistry;
}

namespace skarnet {

class BloodController : public engine::Component, public game::Spawnable {
public:
    static void registerType(engine::TypeRegistry& types);

    engine::Animator* anim = nullptr;

    void start() override;
    void update() override;
    // A pooled effect plays from its first state again.
    void OnSpawn() override;
};

}  // namespace skarnet
