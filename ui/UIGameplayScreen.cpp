#include "ui/UIGameplayScreen.h"

#include "engine/GameObject.h"
#include "run/GameController.h"

namespace game {

void UIGameplayScreen::OnEnter(const std::any& data) {
    const bool* play = std::any_cast<bool>(&data);
    if (play != nullptr && *play) {
        if (GameController* controller = GameController::Instance()) {
            controller->StartGame();
        }
    }
}

void UIGameplayScreen::UpdateOrbsCountLabel(int orbsCount, bool) {
    orbsLabel = orbsCount;
}

void UIGameplayScreen::UpdateMultiplierLabel(int multiplier, bool) {
    multiplierLabel = multiplier;
}

void UIGameplayScreen::UpdateArcadeScoreLabel(int score, bool) {
    arcadeScoreLabel = score;
}

void UIGoalProgressPanel::UpdateContent(bool isAfterGate, bool isDuringGameplay) {
    if (GoalTimelineController* goals = GoalTimelineController::Instance()) {
        shown = goals->GetCurrentGoalInformation(isAfterGate, isDuringGameplay);
    }
}

void UIGameOverScreen::PrepareGameplayUI(bool allowTopRightText) {
    if (UIScreenManager* manager = UIScreenManager::Instance()) {
        if (manager->Screens.GameplayScreen != nullptr) {
            manager->Screens.GameplayScreen->setAllowTopRightText(allowTopRightText);
        }
    }
}

UIGoalProgressPanel* UIGameOverScreen::GoalProgressPanel() const {
    return gameObject().getComponentInChildren<UIGoalProgressPanel>(true);
}

float UIMessageController::ShowChallengeGameplayMessage(const std::string& title,
                                                        const std::string& rewardDescription,
                                                        bool useFastAnimation) {
    lastTitle = title;
    lastDescription = rewardDescription;
    return useFastAnimation ? 3.5f : 5.0f;
}

}  // namespace game
