#include "level/LevelController.h"

#include "core/GCore.h"
#include "level/SegmentBase.h"
#include "run/CollectablesController.h"
#include "run/EventsController.h"
#include "run/GameController.h"
#include "run/GoalTimelineController.h"
#include "run/TimeScaleController.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace game {

namespace {

int campaignTotalOrbs() {
    const CollectablesController* router = CollectablesController::Instance();
    return router != nullptr ? router->campaign().TotalOrbsCount() : 0;
}

}  // namespace

void LevelController::awake() {
    instance_ = this;
    if (core::GCore::get().isCoreInitialized()) {
        currentChallengeIndex_ = core::GCore::get().getChallengeManager().getFinishedChallengesCount(true);
        setCurrentDifficultyIndex(core::GCore::get().getCurrentZone());
    }
}

void LevelController::start() {
    if (GoalTimelineController* goals = GoalTimelineController::Instance()) {
        goals->CreateTimeline();
    }
}

void LevelController::onDestroy() {
    if (instance_ == this) {
        instance_ = nullptr;
    }
}

void LevelController::onEnable() {
    EventsController::OnGameStateUpdated.add(this, &LevelController::onGameStateUpdated);
    EventsController::OnSegmentCompleted.add(this, &LevelController::onSegmentCompleted);
}

void LevelController::onDisable() {
    EventsController::OnGameStateUpdated.remove(this, &LevelController::onGameStateUpdated);
    EventsController::OnSegmentCompleted.remove(this, &LevelController::onSegmentCompleted);
}

void LevelController::InitializeSegments() {
    const GameController* controller = GameController::Instance();
    const GameMode mode = controller != nullptr ? controller->gameMode() : GameMode::Campaign;
    switch (mode) {
        case GameMode::Campaign:
        case GameMode::Arcade:
        case GameMode::Challenge:
            return;
    }
    throw std::invalid_argument(std::string("Unknown GameMode: ") + std::to_string(static_cast<int>(mode)));
}

void LevelController::InitializeDifficulty(bool enqueueGoalMessageSegment) {
    if (core::GCore::get().isCoreInitialized()) {
        setCurrentDifficultyIndex(core::GCore::get().getCurrentZone());
    }
    if (enqueueGoalMessageSegment) {
        EnqueueGoalMessageSegment();
    }
}

void LevelController::setCurrentDifficultyIndex(int index) {
    currentDifficultyIndex_ = std::clamp(index, 0, std::max(DifficultiesCount() - 1, 0));
}

const Difficulty& LevelController::CurrentDifficulty() const {
    static const Difficulty none{};
    if (difficulties.empty()) {
        return none;
    }
    return difficulties[static_cast<std::size_t>(currentDifficultyIndex_)];
}

int LevelController::GetOrbsCountToAdvance(int difficultyIndex) const {
    if (difficultyIndex < 0 || difficultyIndex >= DifficultiesCount()) {
        return 0;
    }
    return difficulties[static_cast<std::size_t>(difficultyIndex)].OrbsCountToAdvance;
}

const core::ChallengeData* LevelController::GetChallengeDataByIdx(int idx) const {
    if (idx < 0 || idx >= ChallengesCount()) {
        return nullptr;
    }
    return &challenges[static_cast<std::size_t>(idx)];
}

int LevelController::GetChallengeRequiredOrbs(int idx) const {
    const core::ChallengeData* data = GetChallengeDataByIdx(idx);
    return data != nullptr ? data->RequiredOrbs() : -1;
}

bool LevelController::IsChallengeUnlocked(int index) const {
    const int required = GetChallengeRequiredOrbs(index);
    return required != -1 && campaignTotalOrbs() >= required;
}

bool LevelController::IsArcadeUnlocked() const {
    return campaignTotalOrbs() >= GetArcadeRequiredOrbs();
}

bool LevelController::HasCompletedTutorial() const {
    return !core::GCore::get().isCoreInitialized() || core::GCore::get().hasCompletedTutorial();
}

void LevelController::onGameStateUpdated(GameState, GameState next) {
    TimeScaleController* timeScale = TimeScaleController::Instance();
    const GameController* controller = GameController::Instance();
    switch (next) {
        case GameState::Initialization:
            completedSegmentsForSession_ = 0;
            interruptCountForSession_ = 0;
            break;
        case GameState::Gameplay:
            if (timeScale != nullptr && controller != nullptr) {
                if (controller->gameMode() == GameMode::Campaign) {
                    timeScale->StartDifficultyTimeScaleIncreaseCampaign(CurrentDifficulty());
                } else if (controller->gameMode() == GameMode::Arcade) {
                    timeScale->StartDifficultyTimeScaleIncreaseArcade(arcadeZone);
                }
            }
            break;
        case GameState::GameOver:
            if (timeScale != nullptr) {
                timeScale->StopDifficultyTimeScaleIncrease();
            }
            break;
        case GameState::AutoScrolling:
            break;
    }
}

void LevelController::onSegmentCompleted(SegmentBase* completed, SegmentBase*) {
    ++completedSegmentsForSession_;
    if (completed == nullptr) {
        return;
    }
    if (completed->hasGroupType(SegmentGroupType::Interrupt)) {
        ++interruptCountForSession_;
    }
    if (completed->hasGroupType(SegmentGroupType::Sprint)) {
        if (GoalTimelineController* goals = GoalTimelineController::Instance()) {
            goals->TryCompleteCurrentGoal(GoalType::Zone);
        }
    }
}

}  // namespace game
