#pragma once
// UIScreenManagerBase and UIScreenManager: the game's stack of screens and the registry of its screens.
// Completed by the screens issue (animations, focus, the pending queue's popups, input navigation). What
// stands: open, close, toggle and the stack's queries, with the log lines the screens rely on.

#include "engine/Component.h"

#include <any>
#include <vector>

namespace game {

class UIScreenBase;
class UIGameplayScreen;
class UIGameOverScreen;
class UISettingsScreen;

struct UIScreens {
    UIScreenBase* LandingScreen = nullptr;
    UIGameplayScreen* GameplayScreen = nullptr;
    UIGameOverScreen* GameOverScreen = nullptr;
    UISettingsScreen* SettingsScreen = nullptr;
    UIScreenBase* LeaderboardScreen = nullptr;
    UIScreenBase* AchievementsScreen = nullptr;
    UIScreenBase* ArtifactScreen = nullptr;
    UIScreenBase* GenericPopup = nullptr;
    UIScreenBase* FacebookGenericPopup = nullptr;
};

class UIScreenManagerBase : public engine::Component {
public:
    void OpenScreen(UIScreenBase* screen, const std::any& data, bool isAnimated);
    void ToggleScreen(UIScreenBase* previousScreen, UIScreenBase* newScreen, const std::any& data,
                      bool isAnimated);
    void CloseScreen(UIScreenBase* screen, bool isAnimated);
    [[nodiscard]] bool IsScreenOnTop(const UIScreenBase* screen) const;
    [[nodiscard]] bool IsScreenOpen(const UIScreenBase* screen) const;
    [[nodiscard]] UIScreenBase* GetScreenOnTop() const { return stack_.empty() ? nullptr : stack_.back(); }

private:
    std::vector<UIScreenBase*> stack_;
};

class UIScreenManager : public UIScreenManagerBase {
public:
    static UIScreenManager* Instance() { return instance_; }
    UIScreens Screens;

    void awake() override { instance_ = this; }
    // The first set-up is done once the scene's objects have started.
    void start() override;
    void onDestroy() override {
        if (instance_ == this) {
            instance_ = nullptr;
        }
    }

private:
    static inline UIScreenManager* instance_ = nullptr;
};

}  // namespace game
