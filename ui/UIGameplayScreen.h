#pragma once
// The in-run screens the run talks to: the heads-up display, the game-over hub with its goal panel, the
// settings screen, the challenge message and the toasts. Completed by the screens issue (layout, counting
// animations, tabs, panels, texts on screen). What stands: what each is told, kept for the screen to show.

#include "run/GoalTimelineController.h"
#include "ui/UIScreenBase.h"
#include "ui/UIScreenManager.h"

#include <optional>
#include <string>
#include <vector>

namespace game {

class UIGameplayScreen : public UIScreenBase {
public:
    // true starts a run.
    void OnEnter(const std::any& data) override;
    void setAllowTopRightText(bool allow) { allowTopRightText_ = allow; }
    [[nodiscard]] bool allowTopRightText() const { return allowTopRightText_; }
    void UpdateOrbsCountLabel(int orbsCount, bool isAnimated);
    void UpdateMultiplierLabel(int multiplier, bool isAnimated);
    void UpdateArcadeScoreLabel(int score, bool isAnimated);

    int orbsLabel = 0;
    int multiplierLabel = 1;
    int arcadeScoreLabel = 0;

private:
    bool allowTopRightText_ = true;
};

class UIGoalProgressPanel : public engine::Component {
public:
    void UpdateContent(bool isAfterGate, bool isDuringGameplay);
    GoalInformation shown;
};

class UIGameOverScreen : public UIScreenBase {
public:
    void OnEnter(const std::any& data) override { enterData = data; }
    void PrepareGameplayUI(bool allowTopRightText);
    [[nodiscard]] UIGoalProgressPanel* GoalProgressPanel() const;
    void GameModesPanelActivation() { ++modesPanelActivations; }

    std::any enterData;
    int modesPanelActivations = 0;
};

class UISettingsScreen : public UIScreenBase {
public:
    void OnSoundToggled() { ++soundToggles; }
    void OnGameServicesLoggedEvent(bool isLogged) { lastLoggedIn = isLogged; }
    int soundToggles = 0;
    bool lastLoggedIn = false;
};

class UIMessageController : public engine::Component {
public:
    static UIMessageController* Instance() { return instance_; }
    // The message's whole length in seconds on real time: 3.5 fast, 5 otherwise.
    float ShowChallengeGameplayMessage(const std::string& title, const std::string& rewardDescription,
                                       bool useFastAnimation);
    std::string lastTitle;
    std::string lastDescription;

    // The tutorial text and the goal-progress message over the run (the screens issue draws them).
    void ShowTutorialMessage(const std::string& text) { tutorialText = text; }
    void HideTutorialMessage() { tutorialText.reset(); }
    void ShowGameplayProgressMessage(bool isAfterGate) { progressMessageAfterGate = isAfterGate; }
    void HideGameplayProgressMessage() { progressMessageAfterGate.reset(); }
    std::optional<std::string> tutorialText;
    std::optional<bool> progressMessageAfterGate;

    void awake() override { instance_ = this; }
    void onDestroy() override {
        if (instance_ == this) {
            instance_ = nullptr;
        }
    }

private:
    static inline UIMessageController* instance_ = nullptr;
};

class ToastController : public engine::Component {
public:
    static ToastController* Instance() { return instance_; }
    void OpenGenericToast(const std::string& message) { toasts.push_back(message); }
    void OpenAchievementsToast(const std::string& achievementId) { achievementToasts.push_back(achievementId); }
    std::vector<std::string> toasts;
    std::vector<std::string> achievementToasts;

    void awake() override { instance_ = this; }
    void onDestroy() override {
        if (instance_ == this) {
            instance_ = nullptr;
        }
    }

private:
    static inline ToastController* instance_ = nullptr;
};

}  // namespace game
