/*
 * Forwards the level controller's questions and orders to the game's singletons, so that the
 * controller depends on the LevelServices interface alone. Calls look their target up afresh and
 * keep no pointer, so a neighbour may appear or go between two calls. Queries fall back to a
 * neutral answer (campaign mode, false, 0 or no value), and orders to an absent scene object do
 * nothing. Calls into the core are guarded by isCoreInitialized instead of a null test, apart from
 * hasCompletedTutorial; the segment cache, analytics and text lookup are called directly.
 */
#include "level/GameLevelServices.h"

#include "core/GCore.h"
#include "core/QuorvelAnalytics.h"
#include "level/SegmentBase.h"
#include "level/SegmentCacheController.h"
#include "level/SegmentSpawner.h"
#include "run/CollectablesController.h"
#include "run/GameController.h"
#include "run/GoalTimelineController.h"
#include "run/StringUtils.h"
#include "run/TimeScaleController.h"
#include "ui/UIMessageController.h"
#include "world/Background.h"

namespace game {

// Without a run controller the answer is Campaign, so the level controller takes its campaign
// branches and does not reach its unknown-mode exception.
GameMode GameLevelServices::gameMode() const {
    const GameController* controller = GameController::Instance();
    return controller != nullptr ? controller->gameMode() : GameMode::Campaign;
}

bool GameLevelServices::isMegaJumpRunning() const {
    const GameController* controller = GameController::Instance();
    return controller != nullptr && controller->IsMegaJumpRunning();
}

int GameLevelServices::totalOrbsCount() const {
    const CollectablesController* router = CollectablesController::Instance();
    return router != nullptr ? router->campaign().TotalOrbsCount() : 0;
}

int GameLevelServices::currentSessionOrbsCountWithMultiplier() const {
    const CollectablesController* router = CollectablesController::Instance();
    return router != nullptr ? router->campaign().CurrentSessionOrbsCountWithMultiplier() : 0;
}

// No value stands for three cases alike: no spawner, no live segment, or a first segment without a
// group. Compared with a group type, an empty optional is unequal, so callers need no check of
// their own.
std::optional<SegmentGroupType> GameLevelServices::firstLiveSegmentGroupType() const {
    const SegmentSpawner* spawner = SegmentSpawner::Instance();
    const SegmentBase* first = spawner != nullptr ? spawner->FirstSegment() : nullptr;
    if (first == nullptr || first->SegmentGroup == nullptr) {
        return std::nullopt;
    }
    return first->SegmentGroup->SegmentGroupType();
}

void GameLevelServices::createPools(const engine::Template& segment) {
    SegmentCacheController::Instance().CreatePools(segment);
}

bool GameLevelServices::isCoreInitialized() const {
    return core::GCore::get().isCoreInitialized();
}

// 0 is also the first zone's index, so a caller can't tell a core that is not ready from a saved
// zone 0.
int GameLevelServices::getCurrentZone() {
    return isCoreInitialized() ? core::GCore::get().getCurrentZone() : 0;
}

// Dropped without a trace when the core is not ready: the zone reached then lasts as long as the
// level controller's own index.
void GameLevelServices::setCurrentZone(int zone, int orbsCollected) {
    if (isCoreInitialized()) {
        core::GCore::get().setCurrentZone(zone, orbsCollected);
    }
}

// Makes no check of its own, unlike the setter below: the caller asks isCoreInitialized first, as
// LevelController::awake does.
bool GameLevelServices::hasCompletedTutorial() {
    return core::GCore::get().hasCompletedTutorial();
}

void GameLevelServices::setHasCompletedTutorial() {
    if (isCoreInitialized()) {
        core::GCore::get().setHasCompletedTutorial();
    }
}

void GameLevelServices::report15SegmentsNoScratch() {
    if (isCoreInitialized()) {
        core::GCore::get().report15SegmentsNoScratch();
    }
}

// No value means that the core is not ready, an empty list that no challenge is active. The start
// power-ups treat both as nothing to hand out.
std::optional<std::vector<std::string>> GameLevelServices::getActiveChallengeIds() {
    if (!isCoreInitialized()) {
        return std::nullopt;
    }
    return core::GCore::get().getChallengeManager().getActiveChallengeIds();
}

// LevelController::start uses this count as the index of the challenge to play, so the fallback 0
// selects the first one.
int GameLevelServices::getFinishedChallengesCount(bool includeActive) {
    return isCoreInitialized()
               ? core::GCore::get().getChallengeManager().getFinishedChallengesCount(includeActive)
               : 0;
}

void GameLevelServices::onSprintSuccess(const std::string& zoneId) {
    core::QuorvelAnalytics::Get().OnSprintSuccess(zoneId);
}

void GameLevelServices::tutorialComplete() {
    core::QuorvelAnalytics::Get().TutorialComplete();
}

std::string GameLevelServices::localize(const std::string& key) const {
    return StringUtils::Localize(key);
}

void GameLevelServices::showTutorialMessage(const std::string& text) {
    // The pointer is declared in the condition, so it exists just where it is known to be
    // non-null; the orders below follow the same pattern.
    if (UIMessageController* messages = UIMessageController::Instance()) {
        messages->ShowTutorialMessage(text);
    }
}

void GameLevelServices::hideTutorialMessage() {
    if (UIMessageController* messages = UIMessageController::Instance()) {
        messages->HideTutorialMessage();
    }
}

void GameLevelServices::showGameplayProgressMessage(bool isAfterGate) {
    if (UIMessageController* messages = UIMessageController::Instance()) {
        messages->ShowGameplayProgressMessage(isAfterGate);
    }
}

void GameLevelServices::hideGameplayProgressMessage() {
    if (UIMessageController* messages = UIMessageController::Instance()) {
        messages->HideGameplayProgressMessage();
    }
}

void GameLevelServices::updateCampaignColorSet(int zone) {
    if (Background* background = Background::Instance()) {
        background->UpdateCampaignColorSet(zone);
    }
}

void GameLevelServices::updateArcadeColorSet(int index) {
    if (Background* background = Background::Instance()) {
        background->UpdateArcadeColorSet(index);
    }
}

void GameLevelServices::startTimeScaleIncreaseCampaign(const Difficulty& zone) {
    if (TimeScaleController* timeScale = TimeScaleController::Instance()) {
        timeScale->StartDifficultyTimeScaleIncreaseCampaign(zone);
    }
}

void GameLevelServices::startTimeScaleIncreaseArcade(const ArcadeZone& arcade) {
    if (TimeScaleController* timeScale = TimeScaleController::Instance()) {
        timeScale->StartDifficultyTimeScaleIncreaseArcade(arcade);
    }
}

void GameLevelServices::stopTimeScaleIncrease() {
    if (TimeScaleController* timeScale = TimeScaleController::Instance()) {
        timeScale->StopDifficultyTimeScaleIncrease();
    }
}

void GameLevelServices::createGoalTimeline() {
    if (GoalTimelineController* goals = GoalTimelineController::Instance()) {
        goals->CreateTimeline();
    }
}

// The goal type is fixed here, so the level controller can complete a zone goal without knowing
// the timeline's kinds of goal.
void GameLevelServices::tryCompleteZoneGoal() {
    if (GoalTimelineController* goals = GoalTimelineController::Instance()) {
        goals->TryCompleteCurrentGoal(GoalType::Zone);
    }
}

}  // namespace game
