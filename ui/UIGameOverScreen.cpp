#include "ui/UIGameOverScreen.h"

#include "engine/GameObject.h"
#include "ui/UIGameplayScreen.h"
#include "ui/UIScreenManager.h"

namespace game {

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

}  // namespace game
