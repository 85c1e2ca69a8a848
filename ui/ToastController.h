#pragma once
// ToastController: the queue of short notices asked for.

#include <string>
#include <vector>
#include "engine/Component.h"

namespace game {

class ToastController : public engine::Component {
public:
    static ToastController* Instance() { return instance_; }
    void OpenGenericToast(const std::string& message) { toasts.push_back(message); }
    void OpenAchievementsToast(const std::string& achievementId) {
        achievementToasts.push_back(achievementId);
    }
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
