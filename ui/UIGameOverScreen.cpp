/*
 * Runs the menu between runs, with one panel per game mode and activePanel_ pointing at the one in
 * use. awake ties the tabs, buttons and swipes to their handlers; OnEnter gives the run's result
 * to the panels, activates the current mode's and refreshes the lives; OnGainedFocus then brings
 * the markers and the default button up to date. Tab presses and swipes both end in SwitchToMode,
 * which changes the controller's mode, swaps the panels and keeps interaction off until the new
 * panel has animated in. A return from the background refreshes the lives again without a new
 * entry.
 */
#include "ui/UIGameOverScreen.h"

#include "core/GCore.h"
#include "core/Ship.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/SwipeDetector.h"
#include "engine/TypeRegistry.h"
#include "level/LevelController.h"
#include "run/CollectablesController.h"
#include "run/EventsController.h"
#include "run/GameController.h"
#include "run/StringUtils.h"
#include "ui/ArcadeGameOverPanel.h"
#include "ui/CampaignGameOverPanel.h"
#include "ui/ScreenElements.h"
#include "ui/ScriptLocalization.h"
#include "ui/ToastController.h"
#include "ui/TweenButton.h"
#include "ui/TweenedScreenFields.h"
#include "ui/UIGameModeButtonsPanel.h"
#include "ui/UIGameplayScreen.h"
#include "ui/UIScreenManager.h"
#include "ui/UISettingsScreen.h"

namespace game {

namespace {

// Falls back to Campaign while there is no GameController, so callers need no null check of their
// own.
GameMode currentMode() {
    const GameController* run = GameController::Instance();
    return run != nullptr ? run->gameMode() : GameMode::Campaign;
}

// The flag comes back through the reference and is cleared first, so it is defined whatever
// getLives does with it. The count is also handed to the arcade rules to keep them in step with
// the core; both callers in this screen use only the flag.
int refreshLives(bool& refilled) {
    refilled = false;
    const int lives = core::GCore::get().getLives(refilled);
    if (CollectablesController* router = CollectablesController::Instance()) {
        router->arcade().setCurrentLives(lives);
    }
    return lives;
}

}  // namespace

// Each string is the name a field is registered under, separate from the C++ member, so renaming a
// member does not change it.
void UIGameOverScreen::registerFields(engine::TypeBuilder<UIGameOverScreen>& builder) {
    addTweenedScreenFields(builder)
        .field("gameModeButtonsPanel", &UIGameOverScreen::gameModeButtonsPanel)
        .field("arcadePanel", &UIGameOverScreen::arcadePanel)
        .field("campaignPanel", &UIGameOverScreen::campaignPanel)
        .field("challengesPanel", &UIGameOverScreen::challengesPanel)
        .field("artifactIndicatorImage", &UIGameOverScreen::artifactIndicatorImage)
        .field("artifactButton", &UIGameOverScreen::artifactButton)
        .field("newShipIndicatorImage", &UIGameOverScreen::newShipIndicatorImage)
        .field("settingsButton", &UIGameOverScreen::settingsButton)
        .field("hangarButton", &UIGameOverScreen::hangarButton);
}

void UIGameOverScreen::awake() {
    UIScreenTweened::awake();
    if (auto* swipes = gameObject().getComponent<engine::SwipeDetector>()) {
        swipes->onSwipe = [this](float direction) { OnSwipe(direction); };
    }
    if (UIGameModeButtonsPanel* tabs = gameModeButtonsPanel.get()) {
        if (TweenButton* tab = tabs->campaignButton.get()) {
            // The tab handlers take the default focusDefault = true, so a press also updates the
            // selection once the new panel is in; OnSwipe passes false and leaves it alone.
            tab->addListener([this] { OnCampaignButtonPressed(); });
        }
        if (TweenButton* tab = tabs->arcadeButton.get()) {
            tab->addListener([this] { OnArcadeButtonPressed(); });
        }
        if (TweenButton* tab = tabs->challengesButton.get()) {
            tab->addListener([this] { OnChallengesButtonPressed(); });
        }
    }
    // Held as an object rather than a button because OnGainedFocus shows or hides the whole
    // object, hence the component lookup here.
    if (engine::GameObject* object = artifactButton.get()) {
        if (auto* button = object->getComponent<TweenButton>()) {
            button->addListener([this] { OnArtifactButtonPressed(); });
        }
    }
    if (TweenButton* button = settingsButton.get()) {
        button->addListener([this] { OnSettingsButtonPressed(); });
    }
    if (TweenButton* button = hangarButton.get()) {
        button->addListener([this] { OnHangarButtonPressed(); });
    }
}

void UIGameOverScreen::onDestroy() {
    // A screen can be destroyed while still open, so the lives listener is taken off here as well;
    // listeningLives_ keeps it from being removed twice.
    OnExitRemoveListeners();
    UIScreenTweened::onDestroy();
}

/* ENTRY AND FOCUS */

void UIGameOverScreen::OnEnter(const std::any& data) {
    // The tabs, the active panel and its default button are settled before the base OnEnter, so
    // the base entry code already finds the right ones.
    GameModesPanelActivation();
    // The casts give the list one element type, and a null reference stays null through them.
    // Hidden panels get the data too, because a later switch of mode shows them without another
    // OnEnter.
    for (GameOverPanelBase* panel : {static_cast<GameOverPanelBase*>(arcadePanel.get()),
                                     static_cast<GameOverPanelBase*>(campaignPanel.get()),
                                     static_cast<GameOverPanelBase*>(challengesPanel.get())}) {
        if (panel != nullptr) {
            panel->OnEnter(data);
        }
    }
    SetActivePanel(currentMode(), true);
    SetDefaultSelectableButton();
    bool refilled = false;
    refreshLives(refilled);
    // A flag left over from an earlier pause would make the next pause look like no change and be
    // ignored.
    appPaused_ = false;
    UIScreenTweened::OnEnter(data);
    TryShowLivesRefilledToast(refilled);
}

void UIGameOverScreen::OnGainedFocus() {
    UIScreenTweened::OnGainedFocus();
    core::GCore& gcore = core::GCore::get();
    SetUnseenShip(gcore.getUnseenShip());
    const core::ArtifactsManager& artifacts = gcore.getArtifactsManager();
    // While the section is available its marker stays on until the section has been seen.
    if (artifacts.artifactsSectionAvailable()) {
        setShown(artifactButton, true);
        setShown(artifactIndicatorImage, !artifacts.artifactsSectionSeen());
    } else {
        setShown(artifactButton, false);
    }
    // Both markers are read from the core again at each focus gain, so what the player has seen on
    // another screen shows here at once, without animation.
    ArcadeIndicatorActivation(false);
    ChallengesIndicatorActivation(false);
    if (activePanel_ != nullptr) {
        activePanel_->OnGainedFocus();
        // The panel has just shown or hidden its buttons: its default follows what is shown now.
        SetDefaultSelectableButton();
    }
    // Reverses the PrepareGameplayUI(false) that toggleTo issues on the way to another screen.
    PrepareGameplayUI(true);
}

void UIGameOverScreen::OnLostFocus() {
    UIScreenTweened::OnLostFocus();
    if (activePanel_ != nullptr) {
        activePanel_->OnLostFocus();
    }
}

void UIGameOverScreen::OnEnterAddListeners() {
    UIScreenTweened::OnEnterAddListeners();
    if (!listeningLives_) {
        EventsController::OnPlayerLivesUpdated.add(this, &UIGameOverScreen::onLivesUpdated);
        listeningLives_ = true;
    }
}

void UIGameOverScreen::OnExitRemoveListeners() {
    UIScreenTweened::OnExitRemoveListeners();
    if (listeningLives_) {
        EventsController::OnPlayerLivesUpdated.remove(this, &UIGameOverScreen::onLivesUpdated);
        listeningLives_ = false;
    }
}

void UIGameOverScreen::onLivesUpdated(int) {
    // Only the panels that depend on lives refresh their play button. The new count is not used
    // here: the panel is just told to update, and the cast gives null for a panel of another kind.
    if (activePanel_ == nullptr || activePanel_ == campaignPanel.get()) {
        return;
    }
    if (auto* panel = dynamic_cast<LivesGameOverPanel*>(activePanel_)) {
        panel->HandlePlayButton();
    }
}

void UIGameOverScreen::PerformBack() {
    gameObject().engine().requestQuit();
}

/* PANELS */

UIGoalProgressPanel* UIGameOverScreen::GoalProgressPanel() const {
    // Null when no campaign panel is assigned, so callers must check.
    const CampaignGameOverPanel* campaign = campaignPanel.get();
    return campaign != nullptr ? campaign->GoalProgressPanel() : nullptr;
}

void UIGameOverScreen::SetUnseenShip(const core::Ship* ship) {
    // Not owned: the ship must stay alive as long as it is set here, since OnHangarButtonPressed
    // passes the pointer on. Null clears the marker.
    unseenShip_ = ship;
    setShown(newShipIndicatorImage, ship != nullptr);
}

void UIGameOverScreen::GameModesPanelActivation() {
    UIGameModeButtonsPanel* tabs = gameModeButtonsPanel.get();
    if (tabs == nullptr) {
        return;
    }
    const LevelController* level = LevelController::Instance();
    const bool shown = level != nullptr && level->CanShowGameModes();
    tabs->gameObject().setActive(shown);
    // Hidden tabs are not given the mode; it is read afresh the next time this runs, on the next
    // entry.
    if (shown) {
        tabs->SetGameMode(currentMode(), false);
    }
}

GameOverPanelBase* UIGameOverScreen::GetGameOverPanel(GameMode mode) const {
    switch (mode) {
        case GameMode::Challenge:
            return challengesPanel.get();
        case GameMode::Arcade:
            return arcadePanel.get();
        // Campaign and any unlisted value land here, so the result is null only when the chosen
        // panel is not assigned.
        default:
            return campaignPanel.get();
    }
}

// deactivateAll hides the three panels at once, which suits an entry. SwitchToMode passes false,
// because the old panel has to stay visible while it animates out.
void UIGameOverScreen::SetActivePanel(GameMode mode, bool deactivateAll) {
    if (deactivateAll) {
        for (GameMode each : {GameMode::Campaign, GameMode::Arcade, GameMode::Challenge}) {
            if (GameOverPanelBase* panel = GetGameOverPanel(each)) {
                panel->SetIsVisible(false);
            }
        }
    }
    activePanel_ = GetGameOverPanel(mode);
    if (activePanel_ != nullptr) {
        activePanel_->SetIsVisible(true);
    }
}

void UIGameOverScreen::SetDefaultSelectableButton() {
    // Both orientations share one button. The panel's choice depends on what it shows at the
    // moment, so this has to be called again after its buttons change.
    engine::GameObject* selection = activePanel_ != nullptr ? activePanel_->DefaultSelection() : nullptr;
    defaultSelectablePair.SetPortraitObject(selection);
    defaultSelectablePair.SetLandscapeObject(selection);
}

void UIGameOverScreen::ForceGameModePanelSelection() {
    if (UIGameModeButtonsPanel* tabs = gameModeButtonsPanel.get()) {
        tabs->ForceModeSelection(currentMode());
    }
}

void UIGameOverScreen::ArcadeIndicatorActivation(bool animate) {
    if (UIGameModeButtonsPanel* tabs = gameModeButtonsPanel.get()) {
        // The core records "seen" for the arcade but "new" for challenges, which is why only this
        // one negates the answer.
        tabs->ActivateArcadeIndicator(!core::GCore::get().arcadeSeen(), animate);
    }
}

void UIGameOverScreen::ChallengesIndicatorActivation(bool animate) {
    if (UIGameModeButtonsPanel* tabs = gameModeButtonsPanel.get()) {
        tabs->ActivateChallengesIndicator(core::GCore::get().hasNewChallenge(), animate);
    }
}

void UIGameOverScreen::PrepareGameplayUI(bool allowTopRightText) {
    if (UIScreenManager* manager = UIScreenManager::Instance()) {
        if (UIGameplayScreen* hud = manager->Screens.GameplayScreen) {
            hud->setAllowTopRightText(allowTopRightText);
        }
    }
}

/* SWITCHING */

void UIGameOverScreen::SwitchToMode(GameMode mode, bool focusDefault) {
    GameController* run = GameController::Instance();
    // Pressing the tab of the current mode ends here, before interaction is turned off.
    if (run == nullptr || mode == run->gameMode()) {
        return;
    }
    // Every path below must turn interaction on again: at once when the mode has no panel,
    // otherwise when the new panel's animation completes.
    UpdateInteractableState(false, false);
    // Set before the panels are swapped, so code that asks the controller for its mode during the
    // swap gets the new one.
    run->setGameMode(mode);
    if (UIGameModeButtonsPanel* tabs = gameModeButtonsPanel.get()) {
        tabs->SetGameModeWithAnimation(mode);
    }
    // Kept because SetActivePanel overwrites activePanel_, and the old panel must still lose focus
    // and animate out.
    GameOverPanelBase* old = activePanel_;
    SetActivePanel(mode, false);
    if (old != nullptr && old != activePanel_) {
        old->OnLostFocus();
        old->AnimateActivation(false, nullptr);
    }
    if (activePanel_ == nullptr) {
        UpdateInteractableState(true, false);
        return;
    }
    activePanel_->OnGainedFocus();
    SetDefaultSelectableButton();
    // The animation can outlast the hub, so the callback holds it weakly and does nothing once it
    // is gone.
    const engine::WeakComponent<UIGameOverScreen> self(*this);
    activePanel_->AnimateActivation(true, [self, focusDefault] {
        UIGameOverScreen* hub = self.get();
        if (hub == nullptr) {
            return;
        }
        hub->UpdateInteractableState(true, false);
        if (focusDefault) {
            hub->UpdateSelection(false, false);
        }
    });
}

void UIGameOverScreen::OnSwipe(float direction) {
    // Swipes are ignored while a switch is still animating, since SwitchToMode has interaction off
    // until then. If the panel names the mode already set, SwitchToMode returns without effect.
    if (activePanel_ == nullptr || !isInteractable()) {
        return;
    }
    SwitchToMode(
        direction > 0.0f ? activePanel_->GetSwipeLeftGameMode() : activePanel_->GetSwipeRightGameMode(),
        false);
}

/* OTHER SCREENS */

void UIGameOverScreen::toggleTo(UIScreenBase* target, const std::any& data) {
    UIScreenManager* manager = UIScreenManager::Instance();
    // Checked before the display is touched, so its top right text is not turned off when no
    // screen is going to open.
    if (manager == nullptr || target == nullptr) {
        return;
    }
    PrepareGameplayUI(false);
    manager->ToggleScreen(this, target, data, true);
}

void UIGameOverScreen::OnArtifactButtonPressed() {
    if (UIScreenManager* manager = UIScreenManager::Instance()) {
        toggleTo(manager->Screens.ArtifactScreen, {});
    }
}

void UIGameOverScreen::OnSettingsButtonPressed() {
    if (UIScreenManager* manager = UIScreenManager::Instance()) {
        toggleTo(manager->Screens.SettingsScreen, {});
    }
}

void UIGameOverScreen::OnHangarButtonPressed() {
    if (UIScreenManager* manager = UIScreenManager::Instance()) {
        // The any holds exactly a const core::Ship*, the type a receiver must name in its
        // any_cast; with no unseen ship it is empty rather than holding a null pointer.
        toggleTo(manager->Screens.HangarScreen, unseenShip_ != nullptr ? std::any(unseenShip_) : std::any{});
    }
}

void UIGameOverScreen::OnArcadeLeaderboardButtonPressed() {
    core::GCore& gcore = core::GCore::get();
    if (gcore.isCoreInitialized()) {
        gcore.showArcadeLeaderboard();
    }
}

/* THE APP'S FOREGROUND */

void UIGameOverScreen::onApplicationPause(bool paused) {
    OnApplicationPaused(paused);
}

void UIGameOverScreen::onApplicationFocus(bool focused) {
    // Focus is the opposite of pause: focused = false is passed on as paused = true.
    OnApplicationPaused(!focused);
}

// Minimising may report true twice: the first sets appPaused_, the second equals it and stops. On
// return the first false refreshes the lives, the panel and the selection, and the second stops in
// the same way.
void UIGameOverScreen::OnApplicationPaused(bool paused) {
    if (!gameObject().activeInHierarchy()) {
        // A hidden hub forgets the pause, so a return reported after it is shown again does not
        // trigger a refresh for it.
        appPaused_ = false;
        return;
    }
    // A minimised window reports both a pause and a focus loss: each change counts once.
    if (paused == appPaused_) {
        return;
    }
    appPaused_ = paused;
    if (paused) {
        return;
    }
    bool refilled = false;
    refreshLives(refilled);
    if (activePanel_ != nullptr) {
        activePanel_->OnFocusAfterPause();
    }
    // The refreshed panel may offer other buttons, so the default is read again before the
    // selection is updated.
    SetDefaultSelectableButton();
    UpdateSelection(false, false);
    TryShowLivesRefilledToast(refilled);
}

void UIGameOverScreen::TryShowLivesRefilledToast(bool livesRefilled) {
    const LevelController* level = LevelController::Instance();
    // The notice is for the campaign only, where the display shows no lives, and only once a mode
    // that uses them is open: the arcade or the first challenge (index 0).
    if (!livesRefilled || currentMode() != GameMode::Campaign || level == nullptr ||
        !(level->IsArcadeUnlocked() || level->IsChallengeUnlocked(0))) {
        return;
    }
    startRoutine(ShowLivesRefilledToast());
}

engine::Routine UIGameOverScreen::ShowLivesRefilledToast() {
    co_await engine::WaitSeconds{LIVES_TOAST_DELAY};
    // Looked up after the wait, because the controller may have come or gone in the meantime.
    if (ToastController* toasts = ToastController::Instance()) {
        toasts->OpenGenericToast(StringUtils::Localize(ScriptLocalization::lives_refilled_toast()),
                                 static_cast<float>(LIVES_TOAST_DURATION));
    }
}

}  // namespace game
