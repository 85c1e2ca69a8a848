#include "minigame/LifeBar.h"

#include "engine/Easing.h"
#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"

#include <algorithm>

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
    if (tween_) {
        tween_->kill();
        tween_.reset();
    }
    engine::CanvasImage* image = progressImage.get();
    if (image == nullptr) {
        return;
    }
    const float target = targetFill();
    if (!animated) {
        setFill(target);
        return;
    }
    tween_ = engine::tween::value(image->fillAmount(), target, ANIMATION_SECONDS,
                                  [this](float fill) { setFill(fill); });
    tween_->setEase(engine::Ease::OutQuad);
    tween_->setTarget(gameObject());
}

void LifeBar::setFill(float fill) {
    if (engine::CanvasImage* image = progressImage.get()) {
        image->setFillAmount(fill);
    }
}

void LifeBar::onDestroy() {
    if (tween_) {
        tween_->kill();
    }
}

}  // namespace skarnet
