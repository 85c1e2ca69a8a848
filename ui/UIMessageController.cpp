#include "ui/UIMessageController.h"

namespace game {

float UIMessageController::ShowChallengeGameplayMessage(const std::string& title,
                                                        const std::string& rewardDescription,
                                                        bool useFastAnimation) {
    lastTitle = title;
    lastDescription = rewardDescription;
    return useFastAnimation ? 3.5f : 5.0f;
}

}  // namespace game
