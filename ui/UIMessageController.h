#pragma once
// UIMessageController: the in-run message overlay. Completed by the screens issue (the fades on real time).
// What stands: the challenge message's texts and its length.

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
