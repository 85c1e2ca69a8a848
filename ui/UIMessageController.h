#pragma once
// UIMessageController: the in-run message overlay: the challenge message's texts and its length, the
// tutorial text and the goal-progress message as last told.

#include <optional>
#include <string>
#include "engine/Component.h"

namespace game {

class UIMessageController : public engine::Component {
public:
    static UIMessageController* Instance() { return instance_; }
    // The message's whole length in seconds on real time: 3.5 fast, 5 otherwise.
    float ShowChallengeGameplayMessage(const std::string& title, const std::string& rewardDescription,
                                       bool useFastAnimation);
    std::string lastTitle;
    std::string lastDescription;

    // The tutorial text and the goal-progress message over the run.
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

}  // namespace game
