#pragma once
// GameOverPanelBase: one mode's panel of the game-over hub. Four parts (title, goal panel, special
// actions, play panel) that it shows and hides one after another with the hub's timing, the page it
// reports to the game core, the control it selects by default and its neighbours for swipes.

#include "core/GCore.h"
#include "engine/CanvasGroup.h"
#include "engine/Component.h"
#include "engine/ObjectRef.h"
#include "engine/Tween.h"
#include "run/GameState.h"

#include <any>
#include <array>
#include <functional>
#include <memory>

namespace engine {
class RectTransform;
class TypeRegistry;
}  // namespace engine

namespace game {

class UIGameOverScreen;

class GameOverPanelBase : public engine::Component {
public:
    template <class Builder>
    static Builder& addPanelFields(Builder& builder);

    engine::ObjectRef defaultSelection;
    engine::ObjectRef title;
    engine::ObjectRef goalPanel;
    engine::ObjectRef specialActions;
    engine::ObjectRef playPanel;

    [[nodiscard]] virtual engine::GameObject* DefaultSelection();
    [[nodiscard]] virtual GameMode GetSwipeRightGameMode() const = 0;
    [[nodiscard]] virtual GameMode GetSwipeLeftGameMode() const = 0;
    [[nodiscard]] virtual core::GCore::Pages GetPanelPage() const = 0;

    void awake() override;
    virtual void SetIsVisible(bool isVisible);
    virtual void OnEnter([[maybe_unused]] const std::any& data) {}
    virtual void OnGainedFocus();
    virtual void OnLostFocus() {}
    // Shows (or hides) the four parts one after another; onCompleteAction runs at the end. A running
    // show or hide stops where it is.
    virtual void AnimateActivation(bool show, std::function<void()> onCompleteAction);
    // The app came back to the foreground while the panel is shown.
    virtual void OnFocusAfterPause() {}
    // The next run in the current mode; the hub closes over the heads-up display.
    void OnRestartButtonPressed();

    // The hub the panel lies in (found above it when it wakes).
    [[nodiscard]] UIGameOverScreen* hub() const { return screen_; }
    [[nodiscard]] bool isAnimating() const { return sequence_ != nullptr; }

private:
    struct Part {
        engine::GameObject* object = nullptr;
        engine::CanvasGroup* canvas = nullptr;
        engine::RectTransform* rect = nullptr;
    };
    // In the order they are shown: special actions, title, play panel, goal panel.
    std::array<Part, 4> parts_{};
    std::shared_ptr<engine::Sequence> sequence_;
    UIGameOverScreen* screen_ = nullptr;
};

template <class Builder>
Builder& GameOverPanelBase::addPanelFields(Builder& builder) {
    return builder.template field<engine::ObjectRef>("defaultSelection", &GameOverPanelBase::defaultSelection)
        .template field<engine::ObjectRef>("title", &GameOverPanelBase::title)
        .template field<engine::ObjectRef>("goalPanel", &GameOverPanelBase::goalPanel)
        .template field<engine::ObjectRef>("specialActions", &GameOverPanelBase::specialActions)
        .template field<engine::ObjectRef>("playPanel", &GameOverPanelBase::playPanel);
}

}  // namespace game
