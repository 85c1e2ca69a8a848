#pragma once
// GoalTimeline: the campaign's milestones ahead for the player's progress (the zone gates, the ships, the
// challenges and the arcade), each reached at an orb total, ascending. Goals complete strictly in order:
// a goal reached in orbs waits until every goal before it has completed.

#include <cstdint>
#include <vector>

namespace game {

enum class GoalType : std::int32_t { Zone = 0, Ship = 1, Challenge = 2, Arcade = 3, None = 4 };
[[nodiscard]] const char* goalTypeName(GoalType type);

class GoalTimeline {
public:
    struct GoalWrapper {
        GoalType type = GoalType::None;
        int requiredOrbs = 0;

        static GoalWrapper Zone(int orbs) { return {GoalType::Zone, orbs}; }
        static GoalWrapper Ship(int orbs) { return {GoalType::Ship, orbs}; }
        static GoalWrapper Challenge(int orbs) { return {GoalType::Challenge, orbs}; }
        static GoalWrapper Arcade(int orbs) { return {GoalType::Arcade, orbs}; }
    };

    // Built from the level controller, the game core's ships and the campaign's orb total.
    GoalTimeline();
    // From a given list (sorted here as the built one is).
    explicit GoalTimeline(std::vector<GoalWrapper> goals);

    [[nodiscard]] bool HasMoreGoals() const { return currentGoalIdx_ < goals_.size(); }
    [[nodiscard]] GoalType CurrentGoalType() const {
        return HasMoreGoals() ? goals_[currentGoalIdx_].type : GoalType::None;
    }
    [[nodiscard]] int CurrentGoalRequiredOrbs() const {
        return HasMoreGoals() ? goals_[currentGoalIdx_].requiredOrbs : 0;
    }
    // False when no goal is left, the orb total is below the current goal's or the type differs.
    bool TryCompleteCurrentGoal(GoalType goalType);
    [[nodiscard]] const std::vector<GoalWrapper>& goals() const { return goals_; }

    // Ascending by required orbs. Up to seven goals by straight insertion, which keeps equal goals in list
    // order; longer lists by a median-of-three quicksort that leaves equal goals in no particular order.
    static void sortGoals(std::vector<GoalWrapper>& goals);

private:
    std::vector<GoalWrapper> goals_;
    std::size_t currentGoalIdx_ = 0;
};

}  // namespace game
