/*
 * Shows lives as a fill that SetLives targets and update moves towards; elapsed_ at
 * ANIMATION_SECONDS means at rest.
 */
#include "minigame/LifeBar.h"

#include "engine/Easing.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/TypeRegistry.h"

#include <algorithm>
#include <cmath>

namespace skarnet {

void LifeBar::registerType(engine::TypeRegistry& types) {
    types.component<LifeBar>("LifeBar")
        .field("progressImage", &LifeBar::progressImage)
        .field("maxLives", &LifeBar::maxLives)
        .field("lives", &LifeBar::lives);
}

float LifeBar::targetFill() const {
    if (maxLives <= 0) {
        return 0.0f;
    }
    return std::clamp(static_cast<float>(lives) / static_cast<float>(maxLives), 0.0f, 1.0f);
}

void LifeBar::SetLives(int newLives, bool animated) {
    lives = newLives;
    const engine::CanvasImage* image = progressImage.get();
    to_ = targetFill();
    // Starts from the fill on screen, so a life lost in mid-animation continues from there without
    // a jump.
    from_ = image != nullptr ? image->fillAmount() : to_;
    elapsed_ = animated ? 0.0f : ANIMATION_SECONDS;
    setFill(animated ? from_ : to_);
}

void LifeBar::update() {
    if (elapsed_ >= ANIMATION_SECONDS) {
        return;
    }
    elapsed_ = std::min(elapsed_ + engine::Time::deltaTime(), ANIMATION_SECONDS);
    // From 5 to 4 of 5 lives the fill goes 1 to 0.8; after 0.15 s the ease gives 0.75, so it shows
    // 0.85.
    setFill(std::lerp(from_, to_, engine::ease(engine::Ease::OutQuad, elapsed_ / ANIMATION_SECONDS)));
}

void LifeBar::setFill(float fill) {
    if (engine::CanvasImage* image = progressImage.get()) {
        image->setFillAmount(fill);
    }
}

}  // namespace skarnet
