#include "ui/UIGameplayScreen.h"

#include "run/GameController.h"

namespace game {

void UIGameplayScreen::OnEnter(const std::any& data) {
    UIScreenBase::OnEnter(data);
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

}  // namespace game
