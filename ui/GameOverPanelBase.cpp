/*
 * Runs the staggered show and hide of a game-over panel and handles its restart button. Waking
 * finds the hub above the panel and fills parts_, which the visibility and animation methods then
 * walk, skipping entries left empty. The hub supplies the delays and tweens, while sequence_ holds
 * the running animation so that a new one can stop it.
 */
#include "ui/GameOverPanelBase.h"

#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "run/GameController.h"
#include "ui/UIGameOverScreen.h"
#include "ui/UIScreenManager.h"

#include <utility>

namespace game {

void GameOverPanelBase::awake() {
    for (engine::Transform* t = transform().parent(); t != nullptr && screen_ == nullptr; t = t->parent()) {
        screen_ = t->gameObject().getComponent<UIGameOverScreen>();
    }
    // The position here becomes the index in parts_, and so the place in the stagger.
    const std::array<const engine::ObjectRef*, 4> order{&specialActions, &title, &playPanel, &goalPanel};
    for (std::size_t i = 0; i < order.size(); ++i) {
        engine::GameObject* object = order[i]->get();
        if (object == nullptr) {
            continue;
        }
        Part& part = parts_[i];
        part.object = object;
        part.canvas = object->getComponent<engine::CanvasGroup>();
        // AnimateActivation dereferences canvas unchecked, so a part without a CanvasGroup gets
        // one here; rect may stay null and is tested there.
        if (part.canvas == nullptr) {
            part.canvas = &object->addComponent<engine::CanvasGroup>();
        }
        part.rect = object->getComponent<engine::RectTransform>();
    }
}

engine::GameObject* GameOverPanelBase::DefaultSelection() {
    return defaultSelection.get();
}

void GameOverPanelBase::SetIsVisible(bool isVisible) {
    for (const Part& part : parts_) {
        if (part.object != nullptr) {
            part.object->setActive(isVisible);
        }
    }
}

void GameOverPanelBase::OnGainedFocus() {
    core::GCore::get().setPage(GetPanelPage());
}

void GameOverPanelBase::AnimateActivation(bool show, std::function<void()> onCompleteAction) {
    if (sequence_) {
        sequence_->kill(false);
        sequence_.reset();
    }
    UIGameOverScreen* owner = hub();
    const ScreenTweenAnimationInfo info =
        owner != nullptr ? owner->GetScreenTweenAnimationInfo() : ScreenTweenAnimationInfo{};
    const float start = show ? info.showDelayBetweenItems : 0.0f;
    const float delay = show ? info.showDelayBetweenItems : info.hideDelayBetweenItems;
    auto sequence = engine::tween::sequence();
    sequence->setEase(engine::Ease::Linear).setUnscaled().setTarget(gameObject());
    sequence->appendInterval(start);
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        const Part& part = parts_[i];
        if (part.object == nullptr || owner == nullptr) {
            continue;
        }
        // The index counts missing parts too, so they leave a gap. With a delay of 0.1 a show
        // starts its parts at 0.1, 0.2, 0.3 and 0.4, a hide at 0, 0.1, 0.2 and 0.3.
        const float at = start + static_cast<float>(i) * delay;
        sequence->insert(at, owner->GetFadeTweener(*part.canvas, show));
        if (part.rect != nullptr) {
            sequence->insert(at, owner->GetMoveTweener(*part.rect, show));
        }
    }
    sequence->appendCallback([this, show, done = std::move(onCompleteAction)] {
        // Cleared before done() runs, so isAnimating() is already false there and done() may start
        // another animation.
        sequence_.reset();
        if (!show) {
            SetIsVisible(false);
        }
        if (done) {
            done();
        }
    });
    sequence_ = sequence;
}

void GameOverPanelBase::OnRestartButtonPressed() {
    if (GameController* run = GameController::Instance()) {
        run->RestartGame();
    }
    if (UIScreenManagerBase* manager = UIScreenManagerBase::Instance()) {
        manager->CloseScreen(hub(), true);
    }
}

}  // namespace game
