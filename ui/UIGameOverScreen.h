#pragma once
// UIGameOverScreen and its goal panel UIGoalProgressPanel: the hub between runs. Completed by the screens
// issue (tabs, panels, offers, texts on screen). What stands: its enter data, the mode tabs' refresh and the
// goal panel's texts from the goal timeline.

#include <any>
#include "run/GoalTimelineController.h"
#include "ui/UIScreenBase.h"

namespace game {

class UIGoalProgressPanel : public engine::Component {
public:
    void UpdateContent(bool isAfterGate, bool isDuringGameplay);
    GoalInformation shown;
};

class UIGameOverScreen : public UIScreenBase {
public:
    void OnEnter(const std::any& data) override {
        enterData = data;
        UIScreenBase::OnEnter(data);
    }
    void PrepareGameplayUI(bool allowTopRightText);
    [[nodiscard]] UIGoalProgressPanel* GoalProgressPanel() const;
    void GameModesPanelActivation() { ++modesPanelActivations; }

    std::any enterData;
    int modesPanelActivations = 0;
};

}  // namespace game
