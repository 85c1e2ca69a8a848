#pragma once
// LevelController: the level of the gameplay scene: its zones, the arcade zone and the challenges, the zone
// and challenge the player has reached, and the run's segment counters.
//
// Completed by the level-generation issue (segment groups, queues, preloads, palettes, the tutorial and
// goal-message segments). What stands here is what the run relies on: the level data and its queries, the
// run counters, the goal timeline built at the first frame, the time-scale ramp started on Gameplay and
// stopped on GameOver, and a zone goal completed when a sprint segment ends. The operations that build
// segments are virtual and do nothing yet, so runs can be tested against a level that says what it did.

#include "core/ChallengeData.h"
#include "engine/Component.h"
#include "level/Difficulty.h"
#include "run/GameState.h"

#include <vector>

namespace game {

class SegmentBase;

class LevelController : public engine::Component {
public:
    static LevelController* Instance() { return instance_; }

    /* THE LEVEL DEFINITION (set before the scene's first frame) */
    std::vector<Difficulty> difficulties{Difficulty{}};
    game::ArcadeZone arcadeZone;
    std::vector<core::ChallengeData> challenges;

    /* OPERATIONS THE RUN CALLS */
    // The run's opening segments by mode; another mode is an std::invalid_argument.
    virtual void InitializeSegments();
    // Back to the zone the game core saved.
    virtual void InitializeDifficulty(bool enqueueGoalMessageSegment);
    virtual void EnqueueGoalMessageSegment() { goalMessagePending_ = true; }
    [[nodiscard]] bool isGoalMessagePending() const { return goalMessagePending_; }

    /* ZONES */
    [[nodiscard]] int CurrentDifficultyIndex() const { return currentDifficultyIndex_; }
    void setCurrentDifficultyIndex(int index);
    [[nodiscard]] const Difficulty& CurrentDifficulty() const;
    [[nodiscard]] bool IsEndlessDifficulty() const {
        return currentDifficultyIndex_ >= DifficultiesCount() - 1;
    }
    [[nodiscard]] int DifficultiesCount() const { return static_cast<int>(difficulties.size()); }
    [[nodiscard]] int GetOrbsCountToAdvance(int difficultyIndex) const;
    [[nodiscard]] const game::ArcadeZone& ArcadeZone() const { return arcadeZone; }

    /* CHALLENGES */
    [[nodiscard]] int ChallengesCount() const { return static_cast<int>(challenges.size()); }
    [[nodiscard]] int CurrentChallengeIndex() const { return currentChallengeIndex_; }
    void setCurrentChallengeIndex(int index) { currentChallengeIndex_ = index; }
    // nullptr past the last challenge.
    [[nodiscard]] const core::ChallengeData* CurrentChallengeData() const {
        return GetChallengeDataByIdx(currentChallengeIndex_);
    }
    [[nodiscard]] const core::ChallengeData* GetChallengeDataByIdx(int idx) const;
    // -1 when idx is not a challenge.
    [[nodiscard]] int GetChallengeRequiredOrbs(int idx) const;
    [[nodiscard]] int GetArcadeRequiredOrbs() const { return arcadeZone.RequiredOrbs; }
    [[nodiscard]] bool IsChallengeUnlocked(int index) const;
    [[nodiscard]] bool IsArcadeUnlocked() const;

    /* RUN COUNTERS */
    [[nodiscard]] int CompletedSegmentsForSession() const { return completedSegmentsForSession_; }
    [[nodiscard]] int InterruptCountForSesson() const { return interruptCountForSession_; }
    [[nodiscard]] virtual bool HasCompletedTutorial() const;

    void awake() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

protected:
    virtual void onGameStateUpdated(GameState previous, GameState next);
    virtual void onSegmentCompleted(SegmentBase* completed, SegmentBase* next);

    int currentDifficultyIndex_ = 0;
    int currentChallengeIndex_ = 0;
    int completedSegmentsForSession_ = 0;
    int interruptCountForSession_ = 0;
    bool goalMessagePending_ = false;

private:
    static inline LevelController* instance_ = nullptr;
};

}  // namespace game
