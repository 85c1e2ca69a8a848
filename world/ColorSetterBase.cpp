/*
 * Paints the palette's entry in two ways: at once, or through a tween that blends a stored start
 * and target pair. Enabling paints at once if a Background exists and otherwise subscribes for the
 * first palette; later change events start the tween. The tween's callback reads the stored pair
 * at each step, so rewriting the pair redirects a fade under way.
 */
#include "world/ColorSetterBase.h"

#include "run/EventsController.h"
#include "world/Background.h"

namespace game {

void ColorSetterBase::InitializeColors(const ColorSet& colorSet, engine::Colour& startColor,
                                       engine::Colour& targetColor) {
    startColor = GetColor();
    targetColor = PaletteEntry(colorSet);
}

void ColorSetterBase::InitializeColorSet(const ColorSet& colorSet) {
    InitializeColors(colorSet, startColor_, targetColor_);
    SetColor(targetColor_);
}

void ColorSetterBase::OnColorSetInitialized(const ColorSet* colorSet) {
    EventsController::OnColorSetInitialized.remove(this, &ColorSetterBase::OnColorSetInitialized);
    // Cleared before the null test, so a null palette ends the wait too.
    waitingForFirstColorSet_ = false;
    if (colorSet != nullptr) {
        InitializeColorSet(*colorSet);
    }
}

void ColorSetterBase::OnColorSetChanged(const ColorSet* colorSet) {
    if (colorSet == nullptr) {
        return;
    }
    // Two live tweens would both write the colour, so the old one goes before the new start colour
    // is read.
    if (tween_ != nullptr && tween_->isActive()) {
        tween_->kill(false);
    }
    InitializeColors(*colorSet, startColor_, targetColor_);
    // With linear ease, 1.0 s after the change (0.5 s delay, then half the fade) t is 0.5, midway
    // between the colours.
    tween_ = engine::tween::value(0.0f, 1.0f, COLOR_SET_CHANGE_DURATION, [this](float t) {
        const engine::Colour c = engine::Colour::lerp(startColor_, targetColor_, t);
        SetColor(c.withAlpha(GetCurrentAlpha()));
    });
    tween_->setEase(engine::Ease::Linear)
        .setDelay(COLOR_SET_CHANGE_DELAY)
        .setTarget(gameObject())
        .onComplete([this] { tween_.reset(); });
}

void ColorSetterBase::onEnable() {
    if (const Background* background = Background::Instance()) {
        InitializeColorSet(background->ColorSet());
    } else if (!waitingForFirstColorSet_) {
        // Kept while disabled: a setter enabled early still takes the first palette when it comes.
        waitingForFirstColorSet_ = true;
        EventsController::OnColorSetInitialized.add(this, &ColorSetterBase::OnColorSetInitialized);
    }
    EventsController::OnColorSetChanged.add(this, &ColorSetterBase::OnColorSetChanged);
}

void ColorSetterBase::onDisable() {
    EventsController::OnColorSetChanged.remove(this, &ColorSetterBase::OnColorSetChanged);
}

void ColorSetterBase::onDestroy() {
    // The bus outlives the scene.
    if (waitingForFirstColorSet_) {
        EventsController::OnColorSetInitialized.remove(this, &ColorSetterBase::OnColorSetInitialized);
        waitingForFirstColorSet_ = false;
    }
    // The tween's callbacks capture this, so it must not outlive the component.
    if (tween_ != nullptr) {
        tween_->kill(false);
        tween_.reset();
    }
}

}  // namespace game
