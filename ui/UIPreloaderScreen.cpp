#include "ui/UIPreloaderScreen.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Label.h"
#include "engine/SpriteRenderer.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"

#include <unordered_map>

namespace game {

void UIPreloaderScreen::registerType(engine::TypeRegistry& types) {
    types.component<UIPreloaderScreen>("UIPreloaderScreen")
        .field("infinite", &UIPreloaderScreen::infinite)
        .field("progressBar", &UIPreloaderScreen::progressBar)
        .field("errorGroup", &UIPreloaderScreen::errorGroup)
        .field("retryButton", &UIPreloaderScreen::retryButton);
}

engine::GameObject* UIPreloaderScreen::element(int which) const {
    switch (which) {
        case Spinner:
            return infinite.get();
        case Bar:
            return progressBar.get();
        default:
            return errorGroup.get();
    }
}

void UIPreloaderScreen::awake() {
    UIScreenBase::awake();
    fill_ = 0.0f;
    errorText_.clear();
    applyFill();
    for (int i = 0; i < 3; ++i) {
        setAlpha(i, 0.0f);
        if (engine::GameObject* object = element(i)) {
            object->setActive(false);
        }
    }
}

namespace {

// Every sprite and label of the element, its children included, at the element's alpha times its own.
void tint(engine::Transform& transform, float alpha, std::unordered_map<const void*, float>& base) {
    engine::GameObject& object = transform.gameObject();
    if (auto* sprite = object.getComponent<engine::SpriteRenderer>()) {
        engine::Colour c = sprite->color();
        c.a = alpha * base.try_emplace(sprite, c.a).first->second;
        sprite->setColor(c);
    }
    if (auto* label = object.getComponent<engine::Label>()) {
        engine::Colour c = label->color();
        c.a = alpha * base.try_emplace(label, c.a).first->second;
        label->setColor(c);
    }
    for (std::size_t i = 0; i < transform.childCount(); ++i) {
        tint(transform.child(i), alpha, base);
    }
}

}  // namespace

void UIPreloaderScreen::setAlpha(int which, float alpha) {
    alpha_[which] = alpha;
    engine::GameObject* object = element(which);
    if (object == nullptr) {
        return;
    }
    tint(object->transform(), alpha, baseAlpha_);
}

void UIPreloaderScreen::fade(int which, bool show, float delay, engine::Ease ease, float seconds) {
    engine::TweenPtr& slot = show ? shows_[which] : hides_[which];
    slot = engine::tween::value(alpha_[which], show ? 1.0f : 0.0f, seconds,
                                [this, which](float a) { setAlpha(which, a); });
    slot->setEase(ease).setDelay(delay).setTarget(gameObject());
}

void UIPreloaderScreen::showInfinite(bool withDelay) {
    state_ = PreloadState::Infinite;
    if (engine::GameObject* object = element(Spinner)) {
        object->setActive(true);
    }
    fade(Spinner, true, withDelay ? 0.1f : 0.0f, engine::Ease::Linear, 1.0f);
}

void UIPreloaderScreen::showBar() {
    state_ = PreloadState::Progress;
    if (engine::GameObject* object = element(Bar)) {
        object->setActive(true);
    }
    fade(Bar, true, 0.0f, engine::Ease::OutCubic, 1.0f);
}

void UIPreloaderScreen::showError() {
    state_ = PreloadState::Error;
    if (engine::GameObject* object = element(ErrorView)) {
        object->setActive(true);
    }
    fade(ErrorView, true, 0.0f, engine::Ease::OutCubic, 1.0f);
}

void UIPreloaderScreen::hide(int which) {
    fade(which, false, 0.0f, engine::Ease::Linear, 0.2f);  // the element stays active
}

void UIPreloaderScreen::stopAll() {
    for (int i = 0; i < 3; ++i) {
        for (engine::TweenPtr* t : {&shows_[i], &hides_[i]}) {
            if (*t && (*t)->isActive()) {
                (*t)->kill();
            }
        }
    }
}

void UIPreloaderScreen::applyFill() {
    engine::GameObject* bar = element(Bar);
    if (bar == nullptr || bar->transform().childCount() == 0) {
        return;
    }
    // The fill grows from the bar's left end: its x scale is the fill amount.
    engine::Transform& fill = bar->transform().child(0);
    glm::vec3 scale = fill.localScale();
    scale.x = fill_;
    fill.setLocalScale(scale);
}

void UIPreloaderScreen::Show() {
    showInfinite(true);
}

void UIPreloaderScreen::OnNewProgress(int progress) {
    if (progress <= 0) {
        return;
    }
    if (state_ != PreloadState::Progress) {
        stopAll();
        hide(Spinner);
        hide(ErrorView);
        showBar();
    }
    if (fillTween_) {
        fillTween_->kill();
    }
    fillTween_ = engine::tween::value(fill_, static_cast<float>(progress) / 100.0f, 0.5f, [this](float f) {
        fill_ = f;
        applyFill();
    });
    fillTween_->setTarget(gameObject());
}

void UIPreloaderScreen::OnErrorMessage(const std::string& message) {
    if (state_ != PreloadState::Error) {
        stopAll();
        hide(Spinner);
        hide(Bar);
        showError();
    }
    errorText_ = message;
    if (engine::GameObject* group = element(ErrorView);
        group != nullptr && group->transform().childCount() > 0) {
        if (auto* label = group->transform().child(0).gameObject().getComponent<engine::Label>()) {
            label->setText(message);
        }
    }
}

bool UIPreloaderScreen::OnRetry() {
    if (state_ != PreloadState::Error) {
        return false;
    }
    stopAll();
    engine::GameObject* bar = element(Bar);
    if (bar != nullptr && bar->activeSelf()) {
        hide(Spinner);
        hide(ErrorView);
        showBar();
    } else {
        hide(Bar);
        hide(ErrorView);
        showInfinite(false);
    }
    return true;
}

void UIPreloaderScreen::update() {
    if (state_ != PreloadState::Error || !onRetryPressed) {
        return;
    }
    const engine::GameObject* button = retryButton.get();
    if (button == nullptr || !button->activeInHierarchy() || alpha_[ErrorView] < 0.5f) {
        return;  // not yet readable: no blind presses
    }
    const engine::Input& input = gameObject().engine().input();
    if (input.pressed("UISubmit") || input.pressed("Jump") || input.anyMouseButtonPressed()) {
        onRetryPressed();
    }
}

void UIPreloaderScreen::PerformBack() {
    gameObject().engine().requestQuit();
}

}  // namespace game
