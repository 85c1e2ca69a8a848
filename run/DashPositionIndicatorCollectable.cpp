/*
 * Shows a marker on spawn and hides it again, keeping the ship's marker set in step with the pool.
 * Spawning restores the alpha and registers the marker; despawning and destruction share one path
 * that ends the fade and unregisters it. Every fade, show or removal first stops the running
 * tween.
 */
#include "run/DashPositionIndicatorCollectable.h"

#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"
#include "run/Player.h"

namespace game {

void DashPositionIndicatorCollectable::OnSpawn() {
    CollectableBase::Init();
    // Must come before the alpha is set, or a fade left running would overwrite it on its next
    // step.
    stopFade();
    setAlpha(VISIBLE_GFX_ALPHA);
    if (Player* player = Player::Instance()) {
        player->AddDashPositionIndicator(*this);
    }
}

void DashPositionIndicatorCollectable::OnDespawn() {
    stopFade();
    if (Player* player = Player::Instance()) {
        player->RemoveDashPositionIndicator(*this);
    }
}

void DashPositionIndicatorCollectable::onDestroy() {
    OnDespawn();
}

void DashPositionIndicatorCollectable::FadeGfx(float fadeDuration) {
    stopFade();
    // Zero, negative and NaN durations all fail this test and hide the marker at once.
    if (!(fadeDuration > 0.0f)) {
        setAlpha(INVISIBLE_GFX_ALPHA);
        return;
    }
    // The fade is killed when the pool takes the marker back or it is destroyed, so it may hold the marker
    // itself (a capture small enough for the call to be stored in place).
    fade_ = engine::tween::value(alpha(), INVISIBLE_GFX_ALPHA, fadeDuration,
                                 [this](float value) { setAlpha(value); });
    fade_->setTarget(gameObject());
}

float DashPositionIndicatorCollectable::alpha() const {
    const engine::SpriteRenderer* sprite = gfxSpriteRenderer.get();
    // Without a sprite the marker counts as invisible, so a fade would run from 0 to 0.
    return sprite != nullptr ? sprite->color().a : INVISIBLE_GFX_ALPHA;
}

void DashPositionIndicatorCollectable::setAlpha(float alpha) {
    if (engine::SpriteRenderer* sprite = gfxSpriteRenderer.get()) {
        engine::Colour colour = sprite->color();
        colour.a = alpha;
        sprite->setColor(colour);
    }
}

void DashPositionIndicatorCollectable::stopFade() {
    if (fade_) {
        fade_->kill();
        fade_.reset();
    }
}

void DashPositionIndicatorCollectable::registerType(engine::TypeRegistry& types) {
    auto type = types.component<DashPositionIndicatorCollectable>("DashPositionIndicatorCollectable");
    fields(type).field("gfxSpriteRenderer", &DashPositionIndicatorCollectable::gfxSpriteRenderer);
}

}  // namespace game
