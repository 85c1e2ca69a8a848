/*
 * Plays the burst of a taken power-up with tweens and lets the main sprite's fade decide when the
 * object goes back to its pool. onEnable restores the scales and alphas that Collect tweens away,
 * so a reused object shows again; the multiplier variant does that first and then changes the
 * icon. Each renderer, label and particle reference may be empty, and its part is then skipped.
 * The main sprite is the exception: without it the object is despawned at once.
 */
#include "run/CollectablePowerUpGfx.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/Tween.h"
#include "engine/TypeRegistry.h"
#include "level/PoolManager.h"
#include "run/CollectablesController.h"
#include "run/Player.h"
#include "run/TweenFade.h"

#include <algorithm>

namespace game {

// Defined here and not in the header, so it can be instantiated only in this source, by the two
// registerType methods below. The casts turn pointers to this class's members into pointers to
// members of T, which lets the derived type register the same fields.
template <class T>
engine::TypeBuilder<T>& CollectablePowerUpGfx::fields(engine::TypeBuilder<T>& type) {
    using G = CollectablePowerUpGfx;
    return type.field("fadeMainSpriteDuration", static_cast<float T::*>(&G::fadeMainSpriteDuration))
        .field("scaleMainSprite", static_cast<bool T::*>(&G::scaleMainSprite))
        .field("fadeIconDuration", static_cast<float T::*>(&G::fadeIconDuration))
        .field("snapToPlayerPosition", static_cast<bool T::*>(&G::snapToPlayerPosition))
        .field("mainSpriteRenderer",
               static_cast<engine::ComponentRef<engine::SpriteRenderer> T::*>(&G::mainSpriteRenderer))
        .field("iconSpriteRenderer",
               static_cast<engine::ComponentRef<engine::SpriteRenderer> T::*>(&G::iconSpriteRenderer))
        .field("amountText", static_cast<engine::ComponentRef<engine::Label> T::*>(&G::amountText))
        .field("particleSys", static_cast<engine::ComponentRef<engine::ParticleSystem> T::*>(&G::particleSys))
        .field("idleParticleSys",
               static_cast<engine::ComponentRef<engine::ParticleSystem> T::*>(&G::idleParticleSys));
}

void CollectablePowerUpGfx::registerType(engine::TypeRegistry& types) {
    auto type = types.component<CollectablePowerUpGfx>("CollectablePowerUpGfx");
    fields(type);
}

void CollectableMultiplierGfx::registerType(engine::TypeRegistry& types) {
    auto type = types.component<CollectableMultiplierGfx>("CollectableMultiplierGfx");
    fields(type);
}

void CollectablePowerUpGfx::onEnable() {
    collected_ = false;
    if (engine::SpriteRenderer* icon = iconSpriteRenderer.get()) {
        icon->transform().setLocalScale(glm::vec3(1.0f));
        setAlpha(*icon, 1.0f);
    }
    if (engine::Label* text = amountText.get()) {
        text->transform().setLocalScale(glm::vec3(1.0f));
        setAlpha(*text, 1.0f);
    }
    if (engine::SpriteRenderer* main = mainSpriteRenderer.get()) {
        main->transform().setLocalScale(glm::vec3(1.0f));
        setAlpha(*main, 1.0f);
    }
}

void CollectableMultiplierGfx::onEnable() {
    CollectablePowerUpGfx::onEnable();
    const CollectablesController* router = CollectablesController::Instance();
    engine::SpriteRenderer* icon = iconSpriteRenderer.get();
    if (router == nullptr || icon == nullptr) {
        return;
    }
    // A null path leaves the icon with the art it already has.
    if (const std::string* art = router->campaign().MultiplierIcon()) {
        icon->setSpritePath(*art);
    }
}

void CollectablePowerUpGfx::UpdateAmountText(const std::string& text) {
    if (engine::Label* label = amountText.get()) {
        label->setText(text);
    }
}

void CollectablePowerUpGfx::Collect() {
    collected_ = true;
    if (engine::ParticleSystem* idle = idleParticleSys.get()) {
        idle->stop(true, engine::ParticleSystem::StopBehavior::StopEmitting);
        // Limits the work to 50 particles: if 80 were returned, count would be 50 and only those
        // would be shortened and written back.
        const int count = std::min(idle->getParticles(particles_), MAX_IDLE_PARTICLES_CUT);
        for (int i = 0; i < count; ++i) {
            engine::Particle& p = particles_[static_cast<std::size_t>(i)];
            // Lifetimes are only ever cut: 3 s becomes 1 s, while 0.4 s stays.
            p.remainingLifetime = std::min(p.remainingLifetime, MAX_IDLE_PARTICLE_LIFETIME);
        }
        idle->setParticles(particles_, count);
    }
    if (engine::ParticleSystem* burst = particleSys.get()) {
        burst->play();
    }
    if (engine::SpriteRenderer* icon = iconSpriteRenderer.get()) {
        // Icon and amount share fadeIconDuration. Keep it no longer than fadeMainSpriteDuration,
        // or the object goes to the pool before they have finished.
        engine::tween::scale(icon->transform(), glm::vec3(0.5f), fadeIconDuration)
            ->setEase(engine::Ease::OutCubic);
        fadeTo(*icon, 0.0f, fadeIconDuration)->setEase(engine::Ease::OutCubic);
    }
    if (engine::Label* text = amountText.get()) {
        engine::tween::scale(text->transform(), glm::vec3(0.5f), fadeIconDuration)
            ->setEase(engine::Ease::OutCubic);
        fadeTo(*text, 0.0f, fadeIconDuration)->setEase(engine::Ease::OutCubic);
    }
    engine::SpriteRenderer* main = mainSpriteRenderer.get();
    if (main == nullptr) {
        // With no main sprite there is no fade whose end could despawn the object.
        PoolManager::Despawn(gameObject());
        return;
    }
    if (scaleMainSprite) {
        engine::tween::scale(main->transform(), glm::vec3(3.0f), fadeMainSpriteDuration)
            ->setEase(engine::Ease::OutCubic);
    }
    engine::Tween& fade = fadeTo(*main, 0.0f, fadeMainSpriteDuration)->setEase(engine::Ease::OutCubic);
    // The callbacks hold a weak handle and not this, so a tween that outlives the object finds
    // nothing and does no work.
    const engine::WeakObject self(gameObject());
    fade.onComplete([self] {
        if (engine::GameObject* object = self.get()) {
            PoolManager::Despawn(*object);
        }
    });
    // Following is tied to the fade's updates, so it ends with the fade.
    if (snapToPlayerPosition) {
        fade.onUpdate([self] {
            if (engine::GameObject* object = self.get()) {
                if (auto* gfx = object->getComponent<CollectablePowerUpGfx>()) {
                    gfx->SnapToPlayerPosition();
                }
            }
        });
    }
}

void CollectablePowerUpGfx::SnapToPlayerPosition() {
    const Player* ship = Player::Instance();
    if (ship == nullptr) {
        return;
    }
    const glm::vec3 at = ship->transform().position();
    // Only y decides, but the whole position is taken. With the graphics at y 10, a ship at 8
    // leaves them in place and a ship at 12 pulls them onto it in x and z too.
    if (transform().position().y < at.y) {
        transform().setPosition(at);
    }
}

}  // namespace game
