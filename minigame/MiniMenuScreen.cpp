/*
 * Binds the menu screen to its content and adds two behaviours to the shared tweened screen: the
 * leaderboard button follows the presence of game services, and the back action loads the main
 * game's scene. The remaining overrides in the class pass straight to the base.
 */
#include "minigame/MiniMenuScreen.h"

#include "core/GCore.h"
#include "core/SceneTransitioner.h"
#include "engine/CanvasImage.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"

namespace game {

void MiniMenuScreen::registerType(engine::TypeRegistry& types) {
    // Inherited members are given with their field type, because a pointer to one belongs to the
    // base class; the screen's own buttons go without it.
    types.component<MiniMenuScreen>("MiniMenuScreen")
        .field<bool>("isPopup", &UIScreenBase::isPopupScreen)
        .field<bool>("alwaysFocusDefaultSelectable", &UIScreenBase::alwaysFocusDefaultSelectable)
        .field<UIOrientationPair>("defaultSelectablePair", &UIScreenBase::defaultSelectablePair)
        .field<std::vector<engine::ComponentRef<engine::CanvasGroup>>>("canvasGroupsToTween",
                                                                       &UIScreenTweened::canvasGroupsToTween)
        .field<engine::ComponentRef<engine::CanvasImage>>("backgroundImageToFade",
                                                          &UIScreenTweened::backgroundImageToFade)
        .field<std::shared_ptr<const ScreenTweenAnimationInfo>>("tweenAnimationInfo",
                                                                &UIScreenTweened::tweenAnimationInfo)
        .field("resumeButton", &MiniMenuScreen::resumeButton)
        .field("playButton", &MiniMenuScreen::playButton)
        .field("leaderboardButton", &MiniMenuScreen::leaderboardButton);
}

void MiniMenuScreen::OnGainedFocus() {
    UIScreenTweened::OnGainedFocus();
    // Checked again whenever the screen gains focus, so the button follows game services that came
    // or went in between.
    if (TweenButton* board = leaderboardButton.get()) {
        board->gameObject().setActive(core::GCore::get().hasGameServices());
    }
}

void MiniMenuScreen::PerformBack() {
    core::SceneTransitioner* transitioner = core::SceneTransitioner::Instance();
    if (transitioner == nullptr) {
        engine::Log::warning("no scene transitioner: the mini-game cannot be left");
        return;
    }
    // Placed after the null check: when there is no transitioner, the screen keeps its
    // interactable state and stays usable.
    UpdateInteractableState(false, false);
    transitioner->LoadScene("Gameplay", true, LEAVE_FADE_SECONDS);
}

}  // namespace game
