#pragma once
// GameLevelServices: the level controller's neighbours in the game: the run controller, the campaign
// rules, the segment spawner, the game core, the message overlay, the background, the time-scale
// controller, the goal timeline and analytics. A neighbour that is not in the scene is skipped.

#include "level/LevelServices.h"

namespace game {

class GameLevelServices : public LevelServices {
public:
    [[nodiscard]] GameMode gameMode() const override;
    [[nodiscard]] bool isMegaJumpRunning() const override;
    [[nodiscard]] int totalOrbsCount() const override;
    [[nodiscard]] int currentSessionOrbsCountWithMultiplier() const override;
    [[nodiscard]] std::optional<SegmentGroupType> firstLiveSegmentGroupType() const override;
    void createPools(const engine::Template& segment) override;

    [[nodiscard]] bool isCoreInitialized() const override;
    [[nodiscard]] int getCurrentZone() override;
    void setCurrentZone(int zone, int orbsCollected) override;
    [[nodiscard]] bool hasCompletedTutorial() override;
    void setHasCompletedTutorial() override;
    void report15SegmentsNoScratch() override;
    [[nodiscard]] std::optional<std::vector<std::string>> getActiveChallengeIds() override;
    [[nodiscard]] int getFinishedChallengesCount(bool includeActive) override;
    void onSprintSuccess(const std::string& zoneId) override;
    void tutorialComplete() override;

    [[nodiscard]] std::string localize(const std::string& key) const override;
    void showTutorialMessage(const std::string& text) override;
    void hideTutorialMessage() override;
    void showGameplayProgressMessage(bool isAfterGate) override;
    void hideGameplayProgressMessage() override;
    void updateCampaignColorSet(int zone) override;
    void updateArcadeColorSet(int index) override;
    void startTimeScaleIncreaseCampaign(const Difficulty& zone) override;
    void startTimeScaleIncreaseArcade(const ArcadeZone& arcade) override;
    void stopTimeScaleIncrease() override;
    void createGoalTimeline() override;
    void tryCompleteZoneGoal() override;
};

}  // namespace game
