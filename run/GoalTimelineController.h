#pragma once
// GoalTimelineController: owns the campaign's goal timeline and builds the goal panel's texts: the zone
// number, the goal colour and the lines shown in turn (new-unlock lines during a run, then the current
// goal's line, or the gate-open lines, or the no-goals line). Every line is a term key of GoalTexts
// translated for the screen.

#include "engine/Colour.h"
#include "engine/Component.h"
#include "run/GoalTexts.h"
#include "run/GoalTimeline.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class TypeRegistry;
}

namespace game {

struct GoalInformation {
    engine::Colour Color;
    std::string ZoneNumberText;
    std::vector<std::string> DescriptionTexts;
};

class GoalTimelineController : public engine::Component {
public:
    static GoalTimelineController* Instance() { return instance_; }

    std::shared_ptr<const GoalTexts> goalTexts;

    // Built anew first when there is none.
    GoalTimeline& getGoalTimeline();
    void CreateTimeline() { goalTimeline_.emplace(); }
    void ResetTimeline() { goalTimeline_.reset(); }
    bool TryCompleteCurrentGoal(GoalType goalType);
    // Clears the new-unlock flags. An unknown goal type is an std::invalid_argument "Unknown GoalType: <v>".
    GoalInformation GetCurrentGoalInformation(bool isAfterGate, bool isDuringGameplay);

    void awake() override;
    void onDestroy() override;

    static void registerType(engine::TypeRegistry& types);

private:
    const GoalTexts& texts() const;

    static inline GoalTimelineController* instance_ = nullptr;
    std::optional<GoalTimeline> goalTimeline_;
    bool hasUnlockedNewShip_ = false;
    bool hasUnlockedNewChallenge_ = false;
    bool hasUnlockedArcade_ = false;
};

}  // namespace game
