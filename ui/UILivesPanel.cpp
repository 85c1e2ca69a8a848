/*
 * Switches between two canvas groups, the lives count and the refill countdown, according to the
 * lives held by the arcade rules. The panel listens to player events and to the end of the
 * countdown only while enabled. On death and when the countdown ends it copies the stored lives
 * from GCore into the rules, which UpdateUIPanels reads back. Each group has its own hide tween,
 * and a non-null one means that the group is still active but fading out.
 */
#include "ui/UILivesPanel.h"

#include "core/GCore.h"
#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"
#include "run/CollectablesController.h"
#include "run/EventsController.h"
#include "ui/ScreenTweenAnimationInfo.h"
#include "ui/UINumberAnimator.h"
#include "ui/UITimeCounterAnimator.h"

namespace game {

namespace {

ArcadeModeBehaviour* arcadeRules() {
    CollectablesController* rules = CollectablesController::Instance();
    return rules != nullptr ? &rules->arcade() : nullptr;
}

}  // namespace

float UILivesPanel::hiddenAlpha() const {
    // Without animation info a hidden group is fully transparent.
    return tweenAnimationInfo ? tweenAnimationInfo->hiddenAlpha : 0.0f;
}

void UILivesPanel::onEnable() {
    EventsController::OnPlayerLivesUpdated.add(this, &UILivesPanel::OnPlayerLivesUpdated);
    EventsController::OnPlayerStateUpdated.add(this, &UILivesPanel::OnPlayerStateUpdated);
    // The counter subscribed to is remembered, because onDisable must unsubscribe from that one
    // and not from whatever the reference yields by then.
    listenedCounter_ = counter.get();
    if (listenedCounter_ != nullptr) {
        listenedCounter_->OnFinishEvent.add(this, &UILivesPanel::OnCounterFinished);
    }
}

void UILivesPanel::onDisable() {
    EventsController::OnPlayerLivesUpdated.remove(this, &UILivesPanel::OnPlayerLivesUpdated);
    EventsController::OnPlayerStateUpdated.remove(this, &UILivesPanel::OnPlayerStateUpdated);
    // The remembered pointer is used only if the reference still yields the same object, so a
    // counter that has since gone away is not touched.
    if (listenedCounter_ != nullptr && counter.get() == listenedCounter_) {
        listenedCounter_->OnFinishEvent.remove(this, &UILivesPanel::OnCounterFinished);
    }
    listenedCounter_ = nullptr;
}

void UILivesPanel::UpdateUIPanels(bool animate) {
    const ArcadeModeBehaviour* arcade = arcadeRules();
    // Missing rules count as zero lives, which leads to the countdown.
    const int lives = arcade != nullptr ? arcade->CurrentLives() : 0;
    UINumberAnimator* count = livesTextAnimator.get();
    UITimeCounterAnimator* countdown = counter.get();
    if (lives > 0) {
        toggle(livesCanvasGroup.get(), true, hideLivesTween_);
        toggle(counterCanvasGroup.get(), false, hideCounterTween_);
        // Resetting the countdown while lives are left lets the next drop to zero start it afresh
        // from the stored remaining time.
        if (countdown != nullptr) {
            countdown->Reset();
        }
        if (count != nullptr) {
            if (animate) {
                count->SetAmount(lives);
            } else {
                count->Init(lives);
            }
        }
        return;
    }
    if (count != nullptr) {
        count->Init(0);
    }
    toggle(livesCanvasGroup.get(), false, hideLivesTween_);
    toggle(counterCanvasGroup.get(), true, hideCounterTween_);
    // Updates can arrive repeatedly while no lives are left. A running countdown is left alone, so
    // they neither set its time again nor start it twice.
    if (countdown != nullptr && !countdown->IsRunning()) {
        countdown->SetTimeValue(core::GCore::get().getLivesRemainingTime());
        countdown->StartCountdown();
    }
}

// Shows or hides one group with a fade. The caller passes the hide tween that belongs to the
// group, as the function uses it to tell a shown group from one on its way out. A hidden group is
// also made inactive, but only when its fade ends. When the two groups swap, the old one is gone
// after 0.2 s while the new one waits 0.15 s and is full at 0.35 s, so they overlap for 0.05 s.
void UILivesPanel::toggle(engine::CanvasGroup* group, bool show, engine::TweenPtr& hideTween) {
    if (group == nullptr) {
        return;
    }
    engine::GameObject& object = group->gameObject();
    engine::WeakComponent<engine::CanvasGroup> weak(group);
    const auto fade = [weak](float from, float to) {
        engine::TweenPtr t = engine::tween::value(from, to, FADE_DURATION, [weak](float a) {
            if (engine::CanvasGroup* g = weak.get()) {
                g->setAlpha(a);
            }
        });
        t->setEase(engine::Ease::Linear).setUnscaled().setTarget(weak.get()->gameObject());
        return t;
    };
    if (show) {
        // Active with no hide tween means shown or already fading in; returning here keeps
        // repeated updates from restarting the fade.
        if (object.activeSelf() && !hideTween) {
            return;
        }
        if (hideTween) {
            // The hide must be stopped before the group is shown again, or its completion would
            // switch the object off.
            hideTween->kill();
            hideTween.reset();
        }
        object.setActive(true);
        // The alpha is set at once because the fade starts only after its delay; until then the
        // group would show at its old alpha.
        group->setAlpha(hiddenAlpha());
        fade(hiddenAlpha(), 1.0f)->setDelay(SHOW_DELAY);
        return;
    }
    if (!object.activeSelf()) {
        return;
    }
    if (hideTween) {
        hideTween->kill();
    }
    group->setAlpha(1.0f);
    hideTween = fade(1.0f, hiddenAlpha());
    engine::TweenPtr* handle = &hideTween;
    hideTween->onComplete([handle, weak] {
        // Clearing the handle marks the hide as finished, which the show branch relies on.
        handle->reset();
        if (engine::CanvasGroup* g = weak.get()) {
            g->gameObject().setActive(false);
        }
    });
}

void UILivesPanel::OnPlayerLivesUpdated(int) {
    // The event's number is ignored; the panel reads the lives from the arcade rules instead.
    UpdateUIPanels(true);
}

void UILivesPanel::OnPlayerStateUpdated(PlayerState state) {
    if (state != PlayerState::Dead) {
        return;
    }
    if (ArcadeModeBehaviour* arcade = arcadeRules()) {
        arcade->setCurrentLives(core::GCore::get().getLives());
    }
}

void UILivesPanel::OnCounterFinished() {
    const int lives = core::GCore::get().getLives();
    if (UINumberAnimator* count = livesTextAnimator.get()) {
        // Init puts the refilled number in place directly, without counting up from zero.
        count->Init(lives);
    }
    if (ArcadeModeBehaviour* arcade = arcadeRules()) {
        arcade->setCurrentLives(lives);
    }
}

void UILivesPanel::registerType(engine::TypeRegistry& types) {
    types.component<UILivesPanel>("UILivesPanel")
        .field("tweenAnimationInfo", &UILivesPanel::tweenAnimationInfo)
        .field("livesCanvasGroup", &UILivesPanel::livesCanvasGroup)
        .field("livesTextAnimator", &UILivesPanel::livesTextAnimator)
        .field("counterCanvasGroup", &UILivesPanel::counterCanvasGroup)
        .field("counter", &UILivesPanel::counter);
}

}  // namespace game
