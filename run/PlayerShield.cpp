/*
 * Runs a shield through growing, standing, shivering and shrinking with scale tweens on its own
 * object, and reports on and off through EventsController. Two flags carry the state: active_
 * stays true through the shiver, while collapsing_ marks that a hit has been taken. Each public
 * transition kills the object's running tweens first, so a completion callback from an earlier
 * phase cannot hide a shield that has just been raised.
 */
#include "run/PlayerShield.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "run/EventsController.h"
#include "run/TweenFade.h"

namespace game {

void PlayerShield::registerType(engine::TypeRegistry& types) {
    types.component<PlayerShield>("PlayerShield")
        .field("shieldGfxRenderer", &PlayerShield::shieldGfxRenderer)
        .field("shiledGfxRendererAlt", &PlayerShield::shiledGfxRendererAlt);
}

void PlayerShield::awake() {
    transform().setLocalScale(glm::vec3(0.0f));
    showSprites(false);
}

void PlayerShield::onDestroy() {
    stopCrossFade();
}

void PlayerShield::showSprites(bool shown) {
    for (engine::SpriteRenderer* sprite : {shieldGfxRenderer.get(), shiledGfxRendererAlt.get()}) {
        if (sprite != nullptr) {
            sprite->gameObject().setActive(shown);
        }
    }
}

// Safe to call with no fade running, as the pointer is emptied once the sequence is killed.
void PlayerShield::stopCrossFade() {
    if (changeSpriteSequence_) {
        changeSpriteSequence_->kill();
        changeSpriteSequence_.reset();
    }
}

void PlayerShield::ActivateShield() {
    active_ = true;
    // Lets the renewed shield take a hit again; DamageShield leaves the flag set even after the
    // shrink has ended.
    collapsing_ = false;
    showSprites(true);
    EventsController::TriggerOnShield(true);
    engine::tween::kill(gameObject());  // a collapse in progress is called off
    engine::tween::scale(transform(), glm::vec3(1.0f), SCALE_DURATION_UP)->setEase(engine::Ease::OutBounce);
    // The earlier cross-fade goes first: two endless fades would fight over the sprites.
    stopCrossFade();
    changeSpriteSequence_ =
        crossFade(shieldGfxRenderer.get(), shiledGfxRendererAlt.get(), CHANGE_SPRITE_DURATION);
}

void PlayerShield::DamageShield() {
    if (collapsing_) {
        return;
    }
    collapsing_ = true;
    // The off event goes out at the hit itself, while IsActive still answers true until the shiver
    // completes.
    EventsController::TriggerOnShield(false);
    engine::tween::kill(gameObject());
    // With the durations set here the shiver lasts 1 second, then active_ drops and the shrink
    // takes 0.2, so the sprites are hidden about 1.2 seconds after the hit. Hiding them sooner
    // would cut off the shrink.
    engine::tween::punchScale(transform(), glm::vec3(-0.8f), INVULNERABILITY_DURATION, 10, 0.2f)
        ->onComplete([this] {
            active_ = false;
            stopCrossFade();
            engine::tween::scale(transform(), glm::vec3(0.0f), SCALE_DURATION_DOWN)
                ->setEase(engine::Ease::InSine)
                .onComplete([this] { showSprites(false); });
        });
}

void PlayerShield::Collapse() {
    // The tweens go before the scale is zeroed, or a running one would write over it.
    engine::tween::kill(gameObject());
    stopCrossFade();
    collapsing_ = false;
    // A reset with no shield up sends no event.
    if (active_) {
        active_ = false;
        EventsController::TriggerOnShield(false);
    }
    transform().setLocalScale(glm::vec3(0.0f));
    showSprites(false);
}

}  // namespace game
