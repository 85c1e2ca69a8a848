/*
 * Wires the three buttons once in awake, decides anew which mode buttons to show whenever the
 * screen gains focus, and turns a press into a change of screens. LevelController says which modes
 * are unlocked, and GCore says whether their markers are still due. Play and the mode buttons
 * leave by different routes but share left_: each route tests it first and sets it before touching
 * the screen manager, and OnEnter clears it for the next visit.
 */
#include "ui/UILandingScreen.h"

#include "core/GCore.h"
#include "core/SceneTransitioner.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"
#include "level/LevelController.h"
#include "run/AudioManager.h"
#include "run/CameraController.h"
#include "run/GameController.h"
#include "run/Player.h"
#include "ui/ImageFlasher.h"
#include "ui/ScreenElements.h"
#include "ui/TweenButton.h"
#include "ui/TweenedScreenFields.h"
#include "ui/UIGameOverScreen.h"
#include "ui/UIGameplayScreen.h"
#include "ui/UIScreenManager.h"

namespace game {

void UILandingScreen::registerType(engine::TypeRegistry& types) {
    auto builder = types.component<UILandingScreen>("UILandingScreen");
    addTweenedScreenFields(builder)
        .field("playButton", &UILandingScreen::playButton)
        .field("arcadeButton", &UILandingScreen::arcadeButton)
        .field("challengesButton", &UILandingScreen::challengesButton)
        .field("arcadeIndicator", &UILandingScreen::arcadeIndicator)
        .field("challengesIndicator", &UILandingScreen::challengesIndicator);
}

void UILandingScreen::awake() {
    UIScreenTweened::awake();
    if (TweenButton* button = playButton.get()) {
        button->addListener([this] { OnPlayButtonPressed(); });
    }
    if (TweenButton* button = arcadeButton.get()) {
        button->addListener([this] { OnArcadeButtonPressed(); });
    }
    if (TweenButton* button = challengesButton.get()) {
        button->addListener([this] { OnChallengesButtonPressed(); });
    }
}

void UILandingScreen::OnEnter(const std::any& data) {
    // Without this reset the buttons would stay dead on a second visit, since both ways out refuse
    // to run while the flag is set.
    left_ = false;
    UIScreenTweened::OnEnter(data);
}

void UILandingScreen::OnGainedFocus() {
    UIScreenTweened::OnGainedFocus();
    core::GCore::get().setPage(core::GCore::Pages::Main);
    ActivateGameModeButtons();
}

// Runs on each gain of focus, so a mode unlocked or looked at since the last time is reflected
// here. With no LevelController both modes count as locked and their buttons are hidden.
void UILandingScreen::ActivateGameModeButtons() {
    const LevelController* level = LevelController::Instance();
    core::GCore& gcore = core::GCore::get();
    if (level != nullptr && level->IsArcadeUnlocked()) {
        setShown(arcadeButton, true);
        setShown(arcadeIndicator, !gcore.arcadeSeen());
    } else {
        setShown(arcadeButton, false);
    }
    // The first challenge, index 0, stands for the whole mode: once it is unlocked the button
    // shows.
    if (level != nullptr && level->IsChallengeUnlocked(0)) {
        setShown(challengesButton, true);
        setShown(challengesIndicator, gcore.hasNewChallenge());
    } else {
        setShown(challengesButton, false);
    }
}

void UILandingScreen::OnExit() {
    UIScreenTweened::OnExit();
    if (core::SceneTransitioner* transitioner = core::SceneTransitioner::Instance()) {
        transitioner->HideGameLogo();
    }
}

void UILandingScreen::PerformBack() {
    gameObject().engine().requestQuit();
}

void UILandingScreen::OnPlayButtonPressed() {
    UIScreenManager* manager = UIScreenManager::Instance();
    // The checks come before left_ is set, so a press that finds no manager or no gameplay screen
    // leaves the buttons usable.
    if (left_ || manager == nullptr || manager->Screens.GameplayScreen == nullptr) {
        return;
    }
    left_ = true;
    manager->ToggleScreen(this, manager->Screens.GameplayScreen, std::any{true}, true);
}

// Shared by the arcade and challenges buttons, which differ only in the mode they pass. The run's
// mode is set before the gameplay and game-over screens open, so code that runs as they open
// already finds the new one. The game-over screen is opened after the gameplay screen, and the
// camera and ship are changed last; the run, camera and ship are each skipped when absent.
void UILandingScreen::openModeHub(GameMode mode) {
    UIScreenManager* manager = UIScreenManager::Instance();
    if (left_ || manager == nullptr) {
        return;
    }
    left_ = true;
    AudioManager::Get().OnInitialGameStart(false);
    if (GameController* run = GameController::Instance()) {
        run->setGameMode(mode);
    }
    manager->CloseScreen(this, true);
    // Play hands the gameplay screen true and this route hands it false, which is how that screen
    // can tell the two entries apart.
    manager->OpenScreen(manager->Screens.GameplayScreen, std::any{false}, true);
    manager->OpenScreen(manager->Screens.GameOverScreen, {}, true);
    if (CameraController* camera = CameraController::Instance()) {
        camera->ChangeCameraFollowType(CameraFollowType::GameOver, true, 0.0f);
    }
    if (Player* ship = Player::Instance()) {
        ship->Decompose(false, true);
    }
}

}  // namespace game
