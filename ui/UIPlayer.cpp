/*
 * Spins the ship preview at random intervals while it is enabled, and hands two colours on to
 * lists of setter components. The setters look up what they paint once, in awake, and skip what
 * their object lacks, so the same setter serves a canvas image, a sprite renderer or both. A
 * colour set before a setter's awake paints nothing, as its pointers are still null.
 */
#include "ui/UIPlayer.h"

#include "engine/CanvasImage.h"
#include "engine/GameObject.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/SpriteRenderer.h"
#include "engine/TypeRegistry.h"
#include "run/ReactionAnimator.h"

namespace game {

void UIPlayerCoreColorSetterSprite::awake() {
    coreImage_ = gameObject().getComponent<engine::CanvasImage>();
    coreSpriteRenderer_ = gameObject().getComponent<engine::SpriteRenderer>();
}

void UIPlayerCoreColorSetterSprite::SetColor(engine::Colour color) {
    if (coreImage_ != nullptr) {
        coreImage_->setColour(color);
    }
    if (coreSpriteRenderer_ != nullptr) {
        coreSpriteRenderer_->setColor(color);
    }
}

void UIPlayerCoreColorSetterParticle::awake() {
    coreParticleSystem_ = gameObject().getComponent<engine::ParticleSystem>();
}

void UIPlayerCoreColorSetterParticle::SetColor(engine::Colour color) {
    if (coreParticleSystem_ == nullptr) {
        return;
    }
    // This is a reference, so assigning to it changes the particle system itself.
    engine::MinMaxColor& start = coreParticleSystem_->startColor;
    if (!replaceBothParticleSystemColors) {
        start = engine::MinMaxColor(color);
        return;
    }
    // The alpha of color is ignored here. With alphas of 0.2 and 0.8 in the old range, red gives a
    // range from red at 0.2 to red at 0.8.
    start = engine::MinMaxColor(engine::Colour{color.r, color.g, color.b, start.min.a},
                                engine::Colour{color.r, color.g, color.b, start.max.a});
}

void UIPlayerTintColorSetter::awake() {
    tintImage_ = gameObject().getComponent<engine::CanvasImage>();
    tintRenderer_ = gameObject().getComponent<engine::SpriteRenderer>();
}

void UIPlayerTintColorSetter::SetColor(engine::Colour color) {
    if (tintImage_ != nullptr) {
        tintImage_->setColour(color);
    }
    if (tintRenderer_ != nullptr) {
        tintRenderer_->setColor(color);
    }
}

void UIPlayer::awake() {
    reactionAnimator_ = gameObject().getComponent<ReactionAnimator>();
}

void UIPlayer::onEnable() {
    // Each enabling starts a new routine with a new wait, so the handle is kept for onDisable to
    // stop it; otherwise routines could pile up.
    spinRoutine_ = startRoutine(SpinRoutine());
}

void UIPlayer::onDisable() {
    stopRoutine(spinRoutine_);
    spinRoutine_ = {};
}

engine::Routine UIPlayer::SpinRoutine() {
    for (;;) {
        // The wait comes first, so enabling does not spin at once. The next interval is drawn
        // right after a spin is triggered, without waiting for that spin to end.
        co_await engine::WaitSeconds{engine::Random::game().range(MIN_SPIN_INTERVAL, MAX_SPIN_INTERVAL)};
        TriggerFullSpin();
    }
}

void UIPlayer::TriggerFullSpin() {
    if (reactionAnimator_ == nullptr) {
        return;
    }
    ReactionAnimator* animator = reactionAnimator_;
    // The callback captures the animator and not this, so it does not touch the UIPlayer when it
    // runs.
    animator->TriggerFullSpin([animator] { animator->ReturnFromDodgeSpin(); });
}

void UIPlayer::SetColors(engine::Colour coreColor, engine::Colour tintColor) {
    core_ = coreColor;
    tint_ = tintColor;
    // References that resolve to nothing are skipped, so one missing setter does not keep the
    // others from being painted.
    for (auto& setter : uiPlayerCoreColorSetters) {
        if (UIPlayerCoreColorSetterSprite* s = setter.get()) {
            s->SetColor(coreColor);
        }
    }
    for (auto& setter : uiPlayerCoreColorSettersParticle) {
        if (UIPlayerCoreColorSetterParticle* s = setter.get()) {
            s->SetColor(coreColor);
        }
    }
    for (auto& setter : uiPlayerTintColorSetters) {
        if (UIPlayerTintColorSetter* s = setter.get()) {
            s->SetColor(tintColor);
        }
    }
}

void UIPlayer::registerType(engine::TypeRegistry& types) {
    types.component<UIPlayerCoreColorSetterSprite>("UIPlayerCoreColorSetterSprite");
    types.component<UIPlayerCoreColorSetterParticle>("UIPlayerCoreColorSetterParticle")
        .field("replaceBothParticleSystemColors",
               &UIPlayerCoreColorSetterParticle::replaceBothParticleSystemColors);
    types.component<UIPlayerTintColorSetter>("UIPlayerTintColorSetter");
    types.component<UIPlayer>("UIPlayer")
        .field("uiPlayerCoreColorSetters", &UIPlayer::uiPlayerCoreColorSetters)
        .field("uiPlayerCoreColorSettersParticle", &UIPlayer::uiPlayerCoreColorSettersParticle)
        .field("uiPlayerTintColorSetters", &UIPlayer::uiPlayerTintColorSetters);
}

}  // namespace game
