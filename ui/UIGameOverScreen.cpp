#include "ui/UIGameOverScreen.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/TypeRegistry.h"
#include "run/GameController.h"
#include "ui/StandInPrompt.h"
#include "ui/UIGameplayScreen.h"
#include "ui/UIScreenManager.h"

namespace game {

void UIGameOverScreen::registerType(engine::TypeRegistry& types) {
    types.component<UIGameOverScreen>("UIGameOverScreen")
        .field<bool>("isPopup", &UIScreenBase::isPopupScreen)
        .field<UIOrientationPair>("defaultSelectablePair", &UIScreenBase::defaultSelectablePair)
        .field("promptLabel", &UIGameOverScreen::promptLabel)
        .field("promptTerm", &UIGameOverScreen::promptTerm);
}

void UIGameOverScreen::OnEnter(const std::any& data) {
    enterData = data;
    enteredAt_ = engine::Time::unscaledTime();
    restarted_ = false;
    localizePrompt(promptLabel.get(), promptTerm);
    UIScreenBase::OnEnter(data);
}

void UIGameOverScreen::update() {
    pulsePrompt(promptLabel.get());
    const UIScreenManager* manager = UIScreenManager::Instance();
    if (restarted_ || manager == nullptr || !manager->IsScreenOnTop(this) || !isInteractable() ||
        engine::Time::unscaledTime() - enteredAt_ < PROMPT_DELAY) {
        return;
    }
    if (promptAnswered(gameObject().engine().input())) {
        OnRestartButtonPressed();
    }
}

void UIGameOverScreen::OnRestartButtonPressed() {
    restarted_ = true;
    if (GameController* controller = GameController::Instance()) {
        controller->RestartGame();
    }
    if (UIScreenManager* manager = UIScreenManager::Instance()) {
        manager->CloseScreen(this, true);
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
