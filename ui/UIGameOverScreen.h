#pragma once
// UIGameOverScreen and its goal panel UIGoalProgressPanel: the hub between runs: its enter data, the mode
// tabs' refresh and the goal panel's texts from the goal timeline, and a prompt: a tap, a click, "Jump" or
// "UISubmit" plays again.

#include <any>
#include <string>

#include "engine/Label.h"
#include "engine/ObjectRef.h"
#include "ui/UIGoalProgressPanel.h"
#include "ui/UIScreenBase.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class UIGameOverScreen : public UIScreenBase {
public:
    // A press within this long of the hub opening is a late dash of the run that ended, not a replay.
    static constexpr double PROMPT_DELAY = 0.6;

    static void registerType(engine::TypeRegistry& types);

    engine::ComponentRef<engine::Label> promptLabel;
    std::string promptTerm = "gameover.tap";

    void OnEnter(const std::any& data) override;
    void update() override;
    // The next run in the current mode: the ship revives and the hub closes over the HUD.
    void OnRestartButtonPressed();
    void PrepareGameplayUI(bool allowTopRightText);
    [[nodiscard]] UIGoalProgressPanel* GoalProgressPanel() const;
    void GameModesPanelActivation() { ++modesPanelActivations; }

    std::any enterData;
    int modesPanelActivations = 0;

private:
    double enteredAt_ = 0.0;
    bool restarted_ = false;  // one replay per visit, however many presses arrive before it closes
};

}  // namespace game
