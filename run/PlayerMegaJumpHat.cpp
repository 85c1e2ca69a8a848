/*
 * Shows a pair of cross-fading sprites while active and moves the object's scale towards a
 * requested size at a limited speed. Activate and Deactivate switch the sprites and the fade
 * together, and UpdateScale does nothing between a Deactivate and the next Activate. The scale is
 * zeroed in awake but not by Deactivate, so a later activation starts from the size last reached.
 */
#include "run/PlayerMegaJumpHat.h"

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "run/TweenFade.h"

#include <glm/geometric.hpp>

namespace game {

void PlayerMegaJumpHat::registerType(engine::TypeRegistry& types) {
    types.component<PlayerMegaJumpHat>("PlayerMegaJumpHat")
        .field("gfxRenderer", &PlayerMegaJumpHat::gfxRenderer)
        .field("gfxRendererAlt", &PlayerMegaJumpHat::gfxRendererAlt);
}

void PlayerMegaJumpHat::awake() {
    transform().setLocalScale(glm::vec3(0.0f));
    showSprites(false);
}

void PlayerMegaJumpHat::onDestroy() {
    stopCrossFade();
}

void PlayerMegaJumpHat::showSprites(bool shown) {
    for (engine::SpriteRenderer* sprite : {gfxRenderer.get(), gfxRendererAlt.get()}) {
        if (sprite != nullptr) {
            sprite->gameObject().setActive(shown);
        }
    }
}

// Resetting the pointer after the kill makes repeated calls harmless, so Activate, Deactivate and
// onDestroy can each call it without asking whether a fade runs.
void PlayerMegaJumpHat::stopCrossFade() {
    if (changeSpriteSequence_) {
        changeSpriteSequence_->kill();
        changeSpriteSequence_.reset();
    }
}

void PlayerMegaJumpHat::Activate() {
    active_ = true;
    showSprites(true);
    stopCrossFade();
    changeSpriteSequence_ = crossFade(gfxRenderer.get(), gfxRendererAlt.get(), CHANGE_SPRITE_DURATION);
}

void PlayerMegaJumpHat::Deactivate() {
    active_ = false;
    stopCrossFade();
    showSprites(false);
}

void PlayerMegaJumpHat::UpdateScale(float normalizedAmount) {
    if (!active_) {
        return;
    }
    // The offset keeps the full size below 1: an amount of 1 aims at 0.9 on each axis.
    const glm::vec3 target(normalizedAmount - SCALE_OFFSET);
    const glm::vec3 current = transform().localScale();
    const glm::vec3 toTarget = target - current;
    const float distance = glm::length(toTarget);
    const float step = MOVE_TOWARDS_SPEED * engine::Time::smoothDeltaTime();
    // Within one step the scale lands on the target, which prevents overshooting and a division by
    // zero. The step is measured along the three-axis vector: at a smoothed delta of 0.02 it is
    // 0.04, so a uniform scale gains about 0.023 per axis.
    transform().setLocalScale(distance <= step || distance == 0.0f ? target
                                                                   : current + toTarget / distance * step);
}

}  // namespace game
