/*
 * Turns game state events into alpha tweens on the label of its own object. Enabling and disabling
 * the component bracket the subscription, and fadeTo replaces the fade in progress with each new
 * one.
 */
#include "ui/RichTextFader.h"

#include "engine/GameObject.h"
#include "engine/Label.h"
#include "engine/TypeRegistry.h"
#include "run/EventsController.h"

namespace game {

void RichTextFader::awake() {
    text_ = gameObject().getComponent<engine::Label>();
}

void RichTextFader::onEnable() {
    EventsController::OnGameStateUpdated.add(this, &RichTextFader::OnGameStateUpdated);
}

void RichTextFader::onDisable() {
    EventsController::OnGameStateUpdated.remove(this, &RichTextFader::OnGameStateUpdated);
}

void RichTextFader::fadeTo(float alpha, float seconds) {
    if (text_ == nullptr) {
        return;
    }
    // Two live fades would both write the label's colour, so the old one ends first.
    if (fade_) {
        fade_->kill();
    }
    engine::Label* label = text_;
    fade_ = engine::tween::colourOf(
        engine::WeakObject(gameObject()), [label] { return label->color(); },
        [label](engine::Colour c) { label->setColor(c); }, engine::Colour{0, 0, 0, alpha}, true, seconds);
}

void RichTextFader::OnGameStateUpdated(GameState, GameState next) {
    if (next == GameState::GameOver) {
        fadeTo(0.0f, FADE_OUT_DURATION);
    } else if (next == GameState::Gameplay) {
        // Going through fadeTo also stops a fade-out still running when a new run starts within
        // its two seconds.
        fadeTo(1.0f, 0.0f);
    }
}

void RichTextFader::registerType(engine::TypeRegistry& types) {
    types.component<RichTextFader>("RichTextFader");
}

}  // namespace game
