/*
 * Switches a button between its texts and a waiting indicator. Init sets the ready state without a
 * fade. ActivatePreloader fades the two sides in opposite directions with tweens obtained from the
 * screen, and keeps the indicator's tween so that the next call can stop it.
 */
#include "ui/UIButtonWithPreloader.h"

#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"
#include "ui/TweenButton.h"
#include "ui/UIScreenBase.h"

namespace game {

TweenButton* UIButtonWithPreloader::button() {
    if (TweenButton* set = watchAdTweenBtn.get()) {
        return set;
    }
    if (ownButton_ == nullptr) {
        // Looked up on first need and then kept; a button set in the content takes precedence.
        ownButton_ = gameObject().getComponent<TweenButton>();
    }
    return ownButton_;
}

void UIButtonWithPreloader::Init() {
    if (TweenButton* b = button()) {
        b->setInteractable(true);
    }
    if (engine::CanvasGroup* p = preloader.get()) {
        p->gameObject().setActive(false);
    }
    for (engine::CanvasGroup* group : {description.get(), reward.get()}) {
        if (group != nullptr) {
            group->gameObject().setActive(true);
            group->setAlpha(1.0f);
        }
    }
}

void UIButtonWithPreloader::ActivatePreloader(UIScreenTweened& screen, bool activate) {
    // An earlier fade-out left running would, on completing, clear the pointer to the new tween
    // and switch off the indicator that was just shown.
    if (preloaderTweener_) {
        preloaderTweener_->kill();
        preloaderTweener_.reset();
    }
    for (engine::CanvasGroup* group : {description.get(), reward.get()}) {
        if (group != nullptr) {
            // The texts are only faded and their objects stay active, so they need no switching on
            // when they return.
            screen.GetFadeTweener(*group, !activate);
        }
    }
    engine::CanvasGroup* spinner = preloader.get();
    if (spinner != nullptr) {
        preloaderTweener_ = screen.GetFadeTweener(*spinner, activate);
    }
    TweenButton* b = button();
    if (activate) {
        if (b != nullptr) {
            b->setInteractable(false);
        }
        if (spinner != nullptr) {
            spinner->gameObject().setActive(true);
        }
        return;
    }
    if (b != nullptr) {
        b->setInteractable(true);
    }
    if (preloaderTweener_) {
        engine::WeakObject object(spinner->gameObject());
        // The indicator is switched off only when its fade ends, since deactivating it now would
        // cut the fade short.
        preloaderTweener_->onComplete([this, object] {
            preloaderTweener_.reset();
            if (engine::GameObject* o = object.get()) {
                o->setActive(false);
            }
        });
    }
}

void UIButtonWithPreloader::registerType(engine::TypeRegistry& types) {
    types.component<UIButtonWithPreloader>("UIButtonWithPreloader")
        .field("preloader", &UIButtonWithPreloader::preloader)
        .field("description", &UIButtonWithPreloader::description)
        .field("reward", &UIButtonWithPreloader::reward)
        .field("watchAdTweenBtn", &UIButtonWithPreloader::watchAdTweenBtn);
}

}  // namespace game
