/*
 * Drives the heads-up display of a run: orb total, multiplier, lives and arcade score. Whether a
 * label shows follows from the game mode, the screen's focus and allowTopRightText_, so a change
 * in one of these leads to UpdateLabels. The update methods pass the answer to
 * ToggleTextComponent, which animates the label in or out and keeps a running hide in that label's
 * tween member; a set member means "on its way out". Entering with true also starts the run, and a
 * return of the app during play opens the pause screen.
 */
#include "ui/UIGameplayScreen.h"

#include "core/GCore.h"
#include "engine/CanvasGroup.h"
#include "engine/CanvasImage.h"
#include "engine/GameObject.h"
#include "engine/Label.h"
#include "engine/RectTransform.h"
#include "engine/TypeRegistry.h"
#include "run/CollectablesController.h"
#include "run/EventsController.h"
#include "run/GameController.h"
#include "ui/UILivesPanel.h"
#include "ui/UINumberAnimator.h"
#include "ui/UIScreenManager.h"

namespace game {

GameMode UIGameplayScreen::currentMode() {
    const GameController* controller = GameController::Instance();
    return controller != nullptr ? controller->gameMode() : GameMode::Campaign;
}

bool UIGameplayScreen::CanShowTotalOrbs(GameMode gameMode) const {
    // Outside the campaign the total is hidden during play and allowed once another screen has the
    // focus.
    return gameMode == GameMode::Campaign || !isInFocus();
}

bool UIGameplayScreen::CanShowMultiplier(GameMode gameMode) const {
    return gameMode == GameMode::Campaign && isInFocus() && allowTopRightText_;
}

bool UIGameplayScreen::CanShowLives(GameMode gameMode) const {
    // Focus is not asked for, unlike with the multiplier, so the lives can stay up beneath another
    // screen; setAllowTopRightText(false) is what takes them away.
    return gameMode != GameMode::Campaign && allowTopRightText_;
}

bool UIGameplayScreen::CanShowArcadeScore(GameMode gameMode) const {
    return gameMode == GameMode::Arcade && isInFocus();
}

void UIGameplayScreen::OnEnter(const std::any& data) {
    // Labels start inactive, so ToggleTextComponent sees them as hidden and animates in those that
    // are due.
    for (engine::CanvasGroup* group : {totalScoreTextCanvasGroup.get(), multiplierTextCanvasGroup.get(),
                                       livesPanelCanvasGroup.get(), arcadeScoreTextCanvasGroup.get()}) {
        if (group != nullptr) {
            group->gameObject().setActive(false);
        }
    }
    // A hide still running from the last visit would switch its label off again later, and a
    // handle left set would read as a hide in progress, so each is both killed and emptied.
    for (engine::TweenPtr* tween :
         {&hideTotalScoreTween_, &hideMultiplierTween_, &hideLivesTween_, &hideArcadeScoreTween_}) {
        if (*tween) {
            (*tween)->kill();
            tween->reset();
        }
    }
    UIScreenTweened::OnEnter(data);
    // Anything but a bool is a caller's mistake; it starts nothing.
    const bool* play = std::any_cast<bool>(&data);
    // The pointer form of any_cast gives null instead of throwing when data is empty or of another
    // type.
    if (play != nullptr && *play) {
        if (GameController* controller = GameController::Instance()) {
            controller->StartGame();
        }
    }
    // The flag keeps the handler registered once, even if OnEnter runs again without an OnExit
    // between.
    if (!listening_) {
        EventsController::OnGameModeChanged.add(this, &UIGameplayScreen::OnGameModeChanged);
        listening_ = true;
    }
}

void UIGameplayScreen::OnExit() {
    if (listening_) {
        EventsController::OnGameModeChanged.remove(this, &UIGameplayScreen::OnGameModeChanged);
        listening_ = false;
    }
    UIScreenTweened::OnExit();
}

void UIGameplayScreen::onDestroy() {
    // Covers a screen destroyed without OnExit; after a normal exit the flag is already false.
    if (listening_) {
        EventsController::OnGameModeChanged.remove(this, &UIGameplayScreen::OnGameModeChanged);
        listening_ = false;
    }
    UIScreenTweened::onDestroy();
}

void UIGameplayScreen::OnGainedFocus() {
    UIScreenTweened::OnGainedFocus();
    core::GCore::get().setPage(core::GCore::Pages::Gameplay);
    // Set before UpdateLabels, which reads it, so a ban left by another screen ends here.
    allowTopRightText_ = true;
    UpdateLabels();
    if (UINumberAnimator* score = arcadeScoreTextAnimator.get()) {
        // UpdateLabels passes a score of 0, which hides the label and returns before its animator
        // is touched, so the number itself is set back here.
        score->Init(0);
    }
}

void UIGameplayScreen::OnLostFocus() {
    // The base class goes first so that isInFocus() gives the new answer when the labels are
    // worked out.
    UIScreenTweened::OnLostFocus();
    UpdateLabels();
}

void UIGameplayScreen::OnGameModeChanged(GameMode) {
    UpdateLabels();
}

void UIGameplayScreen::setAllowTopRightText(bool allow) {
    allowTopRightText_ = allow;
    UpdateLabels();
}

void UIGameplayScreen::UpdateLabels() {
    CollectablesController* rules = CollectablesController::Instance();
    const int orbs = rules != nullptr ? rules->campaign().TotalOrbsCount() : 0;
    // Levels count from 0 and the display from 1: level 0 gives 1, which hides the label, and
    // level 2 gives 3. Without a controller the fallbacks 0 and 1 hide both numbers.
    const int multiplier = rules != nullptr ? rules->campaign().MultiplierLevel() + 1 : 1;
    UpdateOrbsCountLabel(orbs, false);
    UpdateMultiplierLabel(multiplier, false);
    UpdateLivesPanel(false);
    // A refresh does not know the arcade score, so it passes 0 and the label stays hidden until a
    // score other than 0 is reported.
    UpdateArcadeScoreLabel(0, false);
}

void UIGameplayScreen::updateNumber(UINumberAnimator* animator, engine::CanvasGroup* group,
                                    engine::TweenPtr& hideTween, bool show, int value, bool isAnimated) {
    ToggleTextComponent(group, show, hideTween);
    // A label being hidden keeps its last number while it fades, instead of jumping to the new
    // value.
    if (!show || animator == nullptr) {
        return;
    }
    if (isAnimated) {
        animator->SetAmount(value);
    } else {
        animator->Init(value);
    }
}

void UIGameplayScreen::UpdateOrbsCountLabel(int orbsCount, bool isAnimated) {
    updateNumber(totalScoreTextAnimator.get(), totalScoreTextCanvasGroup.get(), hideTotalScoreTween_,
                 CanShowTotalOrbs(currentMode()) && orbsCount != 0, orbsCount, isAnimated);
}

void UIGameplayScreen::UpdateMultiplierLabel(int multiplier, bool isAnimated) {
    updateNumber(multiplierTextAnimator.get(), multiplierTextCanvasGroup.get(), hideMultiplierTween_,
                 CanShowMultiplier(currentMode()) && multiplier != 1, multiplier, isAnimated);
}

void UIGameplayScreen::UpdateArcadeScoreLabel(int score, bool isAnimated) {
    updateNumber(arcadeScoreTextAnimator.get(), arcadeScoreTextCanvasGroup.get(), hideArcadeScoreTween_,
                 CanShowArcadeScore(currentMode()) && score != 0, score, isAnimated);
}

void UIGameplayScreen::UpdateLivesPanel(bool isAnimated) {
    const bool show = CanShowLives(currentMode());
    // True comes back only when a transition has started, so the panel is brought up to date as it
    // appears; a call while it is already fully shown leaves it as it is.
    if (ToggleTextComponent(livesPanelCanvasGroup.get(), show, hideLivesTween_) && show) {
        if (UILivesPanel* panel = livesPanel.get()) {
            panel->UpdateUIPanels(isAnimated);
        }
    }
}

void UIGameplayScreen::UpdateSegmentNameLabel(const std::string& segmentName) {
    if (engine::Label* label = segmentNameText.get()) {
        label->setText(segmentName);
    }
}

// Returns true when a show or hide was started and false when there was nothing to do. An active
// object with a hide tween counts as on its way out, so showing it then turns it back.
bool UIGameplayScreen::ToggleTextComponent(engine::CanvasGroup* group, bool isEnabled,
                                           engine::TweenPtr& hideTween) {
    if (group == nullptr) {
        return false;
    }
    engine::GameObject& object = group->gameObject();
    auto* rect = object.getComponent<engine::RectTransform>();
    if (isEnabled) {
        if (object.activeSelf() && !hideTween) {
            return false;
        }
        if (hideTween) {
            // Left running, the old hide would switch the object off after it has been shown
            // again.
            hideTween->kill();
            hideTween.reset();
        }
        object.setActive(true);
        GetFadeTweener(*group, true);
        if (rect != nullptr) {
            GetMoveTweener(*rect, true);
        }
        return true;
    }
    if (!object.activeSelf()) {
        return false;
    }
    // A second hide request during a hide replaces the running tween with a new one.
    if (hideTween) {
        hideTween->kill();
    }
    engine::TweenPtr fade = GetFadeTweener(*group, false);
    // One handle stands for both tweens: the object is switched off when the move ends, or the
    // fade if there is no rect.
    hideTween = rect != nullptr ? GetMoveTweener(*rect, false) : fade;
    engine::TweenPtr* handle = &hideTween;
    engine::WeakObject weak(object);
    // Emptying the handle marks the hide as over, so a later show is not taken for an interrupted
    // one. The object is held weakly because it may be gone by then.
    hideTween->onComplete([handle, weak] {
        handle->reset();
        if (engine::GameObject* o = weak.get()) {
            o->setActive(false);
        }
    });
    return true;
}

void UIGameplayScreen::onApplicationPause(bool paused) {
    // Acts on the return to the app, not on leaving it, so the player comes back to the pause
    // screen.
    if (!paused) {
        TryOpenPause();
    }
}

void UIGameplayScreen::TryOpenPause() {
    const GameController* controller = GameController::Instance();
    UIScreenManager* manager = UIScreenManager::Instance();
    // Opens only over a run in play that is not paused yet, so returning to an already paused game
    // does not open the screen twice.
    if (controller == nullptr || manager == nullptr || manager->Screens.PauseScreen == nullptr ||
        controller->gameState() != GameState::Gameplay || controller->isGamePaused()) {
        return;
    }
    manager->OpenScreen(manager->Screens.PauseScreen, {}, true);
}

void UIGameplayScreen::registerType(engine::TypeRegistry& types) {
    // The members inherited from UIScreenBase and UIScreenTweened name their type explicitly, this
    // screen's own do not. The registered name can differ from the member, as with isPopup and
    // isPopupScreen.
    types.component<UIGameplayScreen>("UIGameplayScreen")
        .field<bool>("isPopup", &UIScreenBase::isPopupScreen)
        .field<std::vector<engine::ComponentRef<engine::CanvasGroup>>>("canvasGroupsToTween",
                                                                       &UIScreenTweened::canvasGroupsToTween)
        .field<engine::ComponentRef<engine::CanvasImage>>("backgroundImageToFade",
                                                          &UIScreenTweened::backgroundImageToFade)
        .field<std::shared_ptr<const ScreenTweenAnimationInfo>>("tweenAnimationInfo",
                                                                &UIScreenTweened::tweenAnimationInfo)
        .field("totalScoreTextAnimator", &UIGameplayScreen::totalScoreTextAnimator)
        .field("totalScoreTextCanvasGroup", &UIGameplayScreen::totalScoreTextCanvasGroup)
        .field("multiplierTextAnimator", &UIGameplayScreen::multiplierTextAnimator)
        .field("multiplierTextCanvasGroup", &UIGameplayScreen::multiplierTextCanvasGroup)
        .field("segmentNameText", &UIGameplayScreen::segmentNameText)
        .field("livesPanelCanvasGroup", &UIGameplayScreen::livesPanelCanvasGroup)
        .field("livesPanel", &UIGameplayScreen::livesPanel)
        .field("arcadeScoreTextAnimator", &UIGameplayScreen::arcadeScoreTextAnimator)
        .field("arcadeScoreTextCanvasGroup", &UIGameplayScreen::arcadeScoreTextCanvasGroup);
}

}  // namespace game
