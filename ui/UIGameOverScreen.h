#pragma once
// UIGameOverScreen: the game-over hub, the menu between runs. It opens over the heads-up display when a
// run ends and when the landing screen switches into the arcade or challenges. It holds one panel per mode
// of which only the current mode's is shown, the mode tabs (and sideways swipes) that switch between them,
// the ways to the artefacts, settings and hangar with markers for what is new, and the lives-refilled
// notice. The panels' play buttons start the next run; the back action quits the game.

#include "engine/CanvasImage.h"
#include "engine/Label.h"
#include "engine/ObjectRef.h"
#include "engine/RoutineHandle.h"
#include "engine/TypeRegistry.h"
#include "run/GameState.h"
#include "run/GoalTimelineController.h"
#include "ui/UIGoalProgressPanel.h"
#include "ui/UIScreenBase.h"

#include <any>
#include <string>

namespace core {
class Ship;
}

namespace engine {
class SwipeDetector;
class TypeRegistry;
}  // namespace engine

namespace game {

class ArcadeGameOverPanel;
class CampaignGameOverPanel;
class ChallengesGameOverPanel;
class GameOverPanelBase;
class TweenButton;
class UIGameModeButtonsPanel;

class UIGameOverScreen : public UIScreenTweened {
public:
    // How long the lives-refilled notice waits (scaled time) and stays.
    static constexpr double LIVES_TOAST_DELAY = 1.0;
    static constexpr double LIVES_TOAST_DURATION = 2.5;

    // The panels and the screen point at each other: the type is named first (before the panels are
    // registered) and its fields are added once they are.
    static void registerFields(engine::TypeBuilder<UIGameOverScreen>& builder);

    engine::ComponentRef<UIGameModeButtonsPanel> gameModeButtonsPanel;
    engine::ComponentRef<ArcadeGameOverPanel> arcadePanel;
    engine::ComponentRef<CampaignGameOverPanel> campaignPanel;
    engine::ComponentRef<ChallengesGameOverPanel> challengesPanel;
    engine::ComponentRef<engine::CanvasImage> artifactIndicatorImage;
    engine::ObjectRef artifactButton;
    engine::ComponentRef<engine::CanvasImage> newShipIndicatorImage;
    engine::ComponentRef<TweenButton> settingsButton;
    engine::ComponentRef<TweenButton> hangarButton;

    void awake() override;
    void onDestroy() override;
    // data: the run's result (GameEndedResult, ArcadeEndedResult) or none; each panel gets it.
    void OnEnter(const std::any& data) override;
    void OnGainedFocus() override;
    void OnLostFocus() override;
    void OnEnterAddListeners() override;
    void OnExitRemoveListeners() override;
    // Quits the game.
    void PerformBack() override;
    // The app left the foreground (true) or came back (false).
    virtual void OnApplicationPaused(bool paused);
    void onApplicationPause(bool paused) override;
    void onApplicationFocus(bool focused) override;

    [[nodiscard]] UIGoalProgressPanel* GoalProgressPanel() const;
    [[nodiscard]] const core::Ship* UnseenShip() const { return unseenShip_; }
    void SetUnseenShip(const core::Ship* ship);
    void GameModesPanelActivation();
    void SetActivePanel(GameMode mode, bool deactivateAll);
    [[nodiscard]] GameOverPanelBase* GetGameOverPanel(GameMode mode) const;
    [[nodiscard]] GameOverPanelBase* ActivePanel() const { return activePanel_; }
    void SetDefaultSelectableButton();
    void ForceGameModePanelSelection();
    void ArcadeIndicatorActivation(bool animate);
    void ChallengesIndicatorActivation(bool animate);
    void PrepareGameplayUI(bool allowTopRightText);
    void TryShowLivesRefilledToast(bool livesRefilled);

    void OnArtifactButtonPressed();
    void OnSettingsButtonPressed();
    void OnHangarButtonPressed();
    void OnArcadeLeaderboardButtonPressed();
    void OnCampaignButtonPressed(bool focusDefault = true) { SwitchToMode(GameMode::Campaign, focusDefault); }
    void OnArcadeButtonPressed(bool focusDefault = true) { SwitchToMode(GameMode::Arcade, focusDefault); }
    void OnChallengesButtonPressed(bool focusDefault = true) {
        SwitchToMode(GameMode::Challenge, focusDefault);
    }
    // direction > 0 (a stroke to the right) shows the panel on the left, any other the one on the right.
    void OnSwipe(float direction);
    void SwitchToMode(GameMode mode, bool focusDefault);

private:
    engine::Routine ShowLivesRefilledToast();
    void onLivesUpdated(int lives);
    void toggleTo(UIScreenBase* target, const std::any& data);

    GameOverPanelBase* activePanel_ = nullptr;
    const core::Ship* unseenShip_ = nullptr;
    bool appPaused_ = false;
    bool listeningLives_ = false;
};

}  // namespace game
