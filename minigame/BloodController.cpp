/*
 * Restarts a pooled effect's animation at each hand-out and returns the object to the pool from
 * update; both work through the animator on the same object.
 */
#include "minigame/BloodController.h"

#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"

namespace skarnet {

void BloodController::registerType(engine::TypeRegistry& types) {
    types.component<BloodController>("BloodController");
}

void BloodController::start() {
    anim = gameObject().getComponent<engine::Animator>();
}

void BloodController::OnSpawn() {
    // OnSpawn can run before start has cached anim, so the animator is looked up here in that
    // case.
    engine::Animator* animator = anim != nullptr ? anim : gameObject().getComponent<engine::Animator>();
    if (animator != nullptr && animator->controller() && !animator->controller()->states.empty()) {
        animator->play(animator->controller()->states.front().name);
    }
}

void BloodController::update() {
    if (anim == nullptr) {
        return;
    }
    const engine::AnimatorStateInfo& state = anim->currentState();
    if (state.length <= state.normalizedTime) {
        game::PoolManager::Despawn(gameObject());
    }
}

}  // namespace skarnet
