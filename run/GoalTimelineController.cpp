/*
 * A timeline is kept here and its current goal is turned into display text. Completing a ship,
 * challenge or arcade goal raises a flag, and the next request for goal information lowers all
 * three flags again, after turning them into lines if it is made during gameplay. That request
 * therefore consumes state: asking twice does not give the same lines. Dropping or rebuilding the
 * timeline leaves the flags untouched.
 */
#include "run/GoalTimelineController.h"

#include "engine/TypeRegistry.h"
#include "level/LevelController.h"
#include "run/CollectablesController.h"
#include "run/StringUtils.h"
#include "world/Background.h"

#include <fmt/format.h>

#include <stdexcept>

namespace game {

void GoalTimelineController::awake() {
    // The latest instance to awake takes over, even if another is still registered.
    instance_ = this;
}

void GoalTimelineController::onDestroy() {
    // An older instance destroyed after a newer one took over must not clear the newer one's
    // registration.
    if (instance_ == this) {
        instance_ = nullptr;
    }
}

const GoalTexts& GoalTimelineController::texts() const {
    // A static default stands in when no texts are assigned, so callers need no null test and the
    // returned reference stays valid.
    static const GoalTexts none{};
    return goalTexts ? *goalTexts : none;
}

GoalTimeline& GoalTimelineController::getGoalTimeline() {
    // The goals reflect progress at the moment of this first use. Later changes in unlocks or
    // ships enter the list when the timeline is created again or reset.
    if (!goalTimeline_) {
        goalTimeline_.emplace();
    }
    return *goalTimeline_;
}

bool GoalTimelineController::TryCompleteCurrentGoal(GoalType goalType) {
    // The timeline decides first, so a refused attempt raises no flag. A completed zone goal
    // returns true but has no flag of its own.
    if (!getGoalTimeline().TryCompleteCurrentGoal(goalType)) {
        return false;
    }
    switch (goalType) {
        case GoalType::Arcade:
            hasUnlockedArcade_ = true;
            break;
        case GoalType::Challenge:
            hasUnlockedNewChallenge_ = true;
            break;
        case GoalType::Ship:
            hasUnlockedNewShip_ = true;
            break;
        default:
            break;
    }
    return true;
}

GoalInformation GoalTimelineController::GetCurrentGoalInformation(bool isAfterGate, bool isDuringGameplay) {
    using StringUtils::Localize;
    const GoalTexts& t = texts();
    const LevelController* level = LevelController::Instance();
    GoalInformation info;
    const int zone = level != nullptr ? level->CurrentDifficultyIndex() : 0;
    // An index outside the configured numbers leaves the zone text empty instead of reading past
    // the list.
    if (zone >= 0 && static_cast<std::size_t>(zone) < t.zoneNumbers.size()) {
        info.ZoneNumberText = t.zoneNumbers[static_cast<std::size_t>(zone)];
    }
    if (const Background* background = Background::Instance()) {
        info.Color = background->CampaignColorSet().UiGoalDescriptionColor;
    }
    if (isDuringGameplay) {
        if (isAfterGate) {
            info.DescriptionTexts.push_back(Localize(t.afterGateFirstTextFormat));
        }
        if (hasUnlockedNewShip_) {
            info.DescriptionTexts.push_back(Localize(t.newShipAvailableTextFormat));
        }
        if (hasUnlockedNewChallenge_) {
            // The index is read after the unlock was recorded, and 0 or less, or no level
            // controller, selects the wording for a first challenge.
            const bool first = level == nullptr || level->CurrentChallengeIndex() <= 0;
            info.DescriptionTexts.push_back(
                Localize(first ? t.firstChallengeAvailableTextFormat : t.newChallengeAvailableTextFormat));
        }
        if (hasUnlockedArcade_) {
            info.DescriptionTexts.push_back(Localize(t.arcadeAvailableTextFormat));
        }
    }
    GoalTimeline& timeline = getGoalTimeline();
    if (timeline.HasMoreGoals()) {
        const int required = timeline.CurrentGoalRequiredOrbs();
        const CollectablesController* router = CollectablesController::Instance();
        const int total = router != nullptr ? router->campaign().TotalOrbsCount() : 0;
        const GoalType type = timeline.CurrentGoalType();
        // A zone goal can be reached in orbs and still be current until it is completed. At 100
        // required, a total of 120 gives the gate-open lines and 80 gives the reach line with 100.
        // Other goal types keep their reach line even when the total suffices.
        if (type == GoalType::Zone && total >= required) {
            if (isDuringGameplay) {
                info.DescriptionTexts.push_back(Localize(t.zoneGateOpenFirstTextFormat));
            }
            info.DescriptionTexts.push_back(Localize(t.zoneGateOpenSecondTextFormat));
        } else {
            const std::string* format = nullptr;
            switch (type) {
                case GoalType::Zone:
                    format = &t.reachZoneGateTextFormat;
                    break;
                case GoalType::Ship:
                    format = &t.reachNewShipTextFormat;
                    break;
                case GoalType::Challenge: {
                    // Here -1 means that no first requirement is known, which selects the
                    // new-challenge wording. If the first challenge needs 30 orbs, a goal at 30
                    // counts as the first and a goal at 80 as a new one.
                    const int firstRequired = level != nullptr ? level->GetChallengeRequiredOrbs(0) : -1;
                    const bool isFirst = firstRequired != -1 && firstRequired >= required;
                    format = isFirst ? &t.reachFirstChallengeTextFormat : &t.reachNewChallengeTextFormat;
                    break;
                }
                case GoalType::Arcade:
                    format = &t.reachArcadeTextFormat;
                    break;
                default:
                    // A goal of type None in the list ends up here. The throw comes before the
                    // flags are cleared, so they keep their values.
                    throw std::invalid_argument(
                        fmt::format("Unknown {}: {}", "GoalType", static_cast<int>(type)));
            }
            info.DescriptionTexts.push_back(
                StringUtils::Format(Localize(*format), StringUtils::Number(required)));
        }
    } else {
        info.DescriptionTexts.push_back(Localize(t.noGoalsLeftTextFormat));
    }
    hasUnlockedNewShip_ = false;
    hasUnlockedNewChallenge_ = false;
    hasUnlockedArcade_ = false;
    return info;
}

void GoalTimelineController::registerType(engine::TypeRegistry& types) {
    types.component<GoalTimelineController>("GoalTimelineController")
        .field("goalTexts", &GoalTimelineController::goalTexts);
}

}  // namespace game
