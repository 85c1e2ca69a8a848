#pragma once
// LevelServices: what the level controller asks of and reports to its neighbours (the run controller and
// the campaign rules, the game core, the in-run messages, the background palette, the time-scale
// controller, the goal timeline and analytics). The game's own, GameLevelServices, goes to the real
// objects; tests stand in for the run with a recording fake.

#include "level/SegmentGroupType.h"
#include "run/GameState.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Template;
}

namespace game {

struct ArcadeZone;
struct Difficulty;
class SegmentBase;

class LevelServices {
public:
    virtual ~LevelServices() = default;

    /* THE RUN */
    [[nodiscard]] virtual GameMode gameMode() const = 0;
    [[nodiscard]] virtual bool isMegaJumpRunning() const = 0;
    // The campaign's orb total and the run's orbs with multiplier (the campaign rules).
    [[nodiscard]] virtual int totalOrbsCount() const = 0;
    [[nodiscard]] virtual int currentSessionOrbsCountWithMultiplier() const = 0;
    // The group type of the spawner's first live segment (the one the ship is in), if any.
    [[nodiscard]] virtual std::optional<SegmentGroupType> firstLiveSegmentGroupType() const = 0;
    // A segment template's obstacle pools filled ahead of its use (the segment cache).
    virtual void createPools(const engine::Template& segment) = 0;

    /* THE GAME CORE */
    [[nodiscard]] virtual bool isCoreInitialized() const = 0;
    [[nodiscard]] virtual int getCurrentZone() = 0;
    virtual void setCurrentZone(int zone, int orbsCollected) = 0;
    [[nodiscard]] virtual bool hasCompletedTutorial() = 0;
    virtual void setHasCompletedTutorial() = 0;
    virtual void report15SegmentsNoScratch() = 0;
    // The completed challenges whose reward is running (starting the reward timers that have not started).
    [[nodiscard]] virtual std::optional<std::vector<std::string>> getActiveChallengeIds() = 0;
    [[nodiscard]] virtual int getFinishedChallengesCount(bool includeActive) = 0;
    virtual void onSprintSuccess(const std::string& zoneId) = 0;
    virtual void tutorialComplete() = 0;

    /* SCREENS, PALETTE, PACE, GOALS */
    [[nodiscard]] virtual std::string localize(const std::string& key) const = 0;
    virtual void showTutorialMessage(const std::string& text) = 0;
    virtual void hideTutorialMessage() = 0;
    virtual void showGameplayProgressMessage(bool isAfterGate) = 0;
    virtual void hideGameplayProgressMessage() = 0;
    virtual void updateCampaignColorSet(int zone) = 0;
    virtual void updateArcadeColorSet(int index) = 0;
    virtual void startTimeScaleIncreaseCampaign(const Difficulty& zone) = 0;
    virtual void startTimeScaleIncreaseArcade(const ArcadeZone& arcade) = 0;
    virtual void stopTimeScaleIncrease() = 0;
    virtual void createGoalTimeline() = 0;
    virtual void tryCompleteZoneGoal() = 0;
};

}  // namespace game
