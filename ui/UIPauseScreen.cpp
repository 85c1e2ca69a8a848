/*
 * Ties the run's pause flag, the banked orbs and the sound to the life of the screen. Both ways
 * out end in OnResumeButtonPressed, which only asks the screen manager to close; the exit
 * callbacks then undo the pause, the sound in OnExit and the flag in OnExitAnimationCompleted. The
 * lifecycle overrides run the base class's version first.
 */
#include "ui/UIPauseScreen.h"

#include "core/GCore.h"
#include "engine/TypeRegistry.h"
#include "run/AudioManager.h"
#include "run/CollectablesController.h"
#include "run/GameController.h"
#include "ui/ScreenElements.h"
#include "ui/TweenButton.h"
#include "ui/TweenedScreenFields.h"
#include "ui/UIScreenManager.h"

namespace game {

void UIPauseScreen::registerType(engine::TypeRegistry& types) {
    auto builder = types.component<UIPauseScreen>("UIPauseScreen");
    addTweenedScreenFields(builder).field("resumeButton", &UIPauseScreen::resumeButton);
}

void UIPauseScreen::awake() {
    UIScreenTweened::awake();
    if (TweenButton* resume = resumeButton.get()) {
        resume->addListener([this] { OnResumeButtonPressed(); });
    }
}

void UIPauseScreen::OnEnter(const std::any& data) {
    UIScreenTweened::OnEnter(data);
    if (GameController* run = GameController::Instance()) {
        run->setIsGamePaused(true);
    }
    // Without a collectables controller no orbs are reported, but the run is still paused and the
    // sound still changes.
    if (const CollectablesController* router = CollectablesController::Instance()) {
        core::GCore::get().onGamePaused(router->campaign().CurrentSessionOrbsCountWithMultiplier());
    }
    AudioManager::Get().SetSoundOnEnterPauseMenu();
}

void UIPauseScreen::OnGainedFocus() {
    UIScreenTweened::OnGainedFocus();
    core::GCore::get().setPage(core::GCore::Pages::Pause);
}

void UIPauseScreen::OnResumeButtonPressed() {
    if (UIScreenManagerBase* manager = UIScreenManagerBase::Instance()) {
        manager->CloseScreen(this, true);
    }
}

void UIPauseScreen::PerformBack() {
    // Without a resume button the back action does nothing.
    if (TweenButton* resume = resumeButton.get()) {
        resume->onSubmit();
    }
}

void UIPauseScreen::OnExit() {
    UIScreenTweened::OnExit();
    // The sound state is read on the way out, not stored on entry, so a change made during the
    // pause counts.
    AudioManager::Get().SetSoundOnExitPauseMenu(core::GCore::get().getSoundState());
}

void UIPauseScreen::OnExitAnimationCompleted() {
    UIScreenTweened::OnExitAnimationCompleted();
    if (GameController* run = GameController::Instance()) {
        run->setIsGamePaused(false);
    }
}

}  // namespace game
