#pragma once
// LevelController: the one component of the gameplay scene that decides which segment comes next and keeps
// the level progress of the current run: the zone the player has reached and the zone whose groups are
// being spawned, the tutorial position, the interrupt timer, the arcade play time and the challenge in
// play. It picks the next segment for each mode (GetNextSegment): campaign (inserted templates, then
// inserted groups, then the zone's sequence), arcade (phases of sequences switched by play time) and
// challenge (a fixed course); fills the queues at a run's start (InitializeSegments); advances the zone
// when the orb total crosses the zone's threshold and saves it once the sprint that follows is passed;
// runs the tutorial and the goal-message and interrupt insertions; and answers the unlock questions of
// the screens.
//
// Its level definition and tutorial texts are records set in the scene (segmentGroupsInfo,
// tutorialTexts); it plays a copy of the definition, whose run-time state lives as long as the scene.
// Its neighbours are reached through LevelServices.

#include "core/ChallengeData.h"
#include "engine/Component.h"
#include "engine/RingQueue.h"
#include "level/Difficulty.h"
#include "level/LevelServices.h"
#include "level/SegmentGroupsInformation.h"
#include "run/GameState.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class ContentLibrary;
class Template;
class TypeRegistry;
}  // namespace engine

namespace game {

class DashPositionBase;
class SegmentBase;

class LevelController : public engine::Component {
public:
    // Segments completed without a near miss that earn the game core's report, once per streak.
    static constexpr int SEGMENTS_NO_SCRATCH_REPORT = 15;

    LevelController();
    explicit LevelController(std::unique_ptr<LevelServices> services);
    ~LevelController() override;

    static LevelController* Instance() { return instance_; }

    /* SCENE DATA (set before the object is activated) */
    std::shared_ptr<const SegmentGroupsInformation> segmentGroupsInfo;
    std::shared_ptr<const game::TutorialTexts> tutorialTexts;
    // Fills each challenge's record from the game core's records, by id (an unknown id leaves none).
    void setChallengeRecords(const std::vector<core::ChallengeData>& records);
    // Where templates and ordered groups are loaded from (the game's library unless set).
    void setLibrary(engine::ContentLibrary& library) { library_ = &library; }
    [[nodiscard]] engine::ContentLibrary& Library() const { return *library_; }

    /* OPERATIONS THE RUN CALLS */
    // The next template to spawn with its group; empty when a challenge course has ended.
    SegmentPick GetNextSegment();
    // The run's opening queues by mode. (The operations the run calls are virtual so that the run's tests
    // can count them.)
    virtual void InitializeSegments();
    // Back to the zone the game core saved: zone pair, new shuffles and preloads, empty queues, palette.
    virtual void InitializeDifficulty(bool enqueueGoalMessageSegment);
    virtual void EnqueueGoalMessageSegment();
    // A template's pools filled ahead of its use (the segment cache).
    void CreatePools(const engine::Template& segment);

    /* ZONES */
    [[nodiscard]] int CurrentDifficultyIndex() const { return currentDifficultyIndex; }
    [[nodiscard]] int CurrentSpawnDifficultyIndex() const { return currentSpawnDifficultyIndex; }
    [[nodiscard]] const Difficulty& CurrentDifficulty() const;
    [[nodiscard]] bool IsEndlessDifficulty() const {
        return currentDifficultyIndex + 1 == DifficultiesCount();
    }
    [[nodiscard]] int DifficultiesCount() const;
    [[nodiscard]] int GetOrbsCountToAdvance(int difficultyIndex) const;
    [[nodiscard]] const game::ArcadeZone& ArcadeZone() const;
    [[nodiscard]] GameMode CurrentGameMode() const { return services_->gameMode(); }

    /* CHALLENGES */
    [[nodiscard]] int ChallengesCount() const;
    [[nodiscard]] int CurrentChallengeIndex() const { return currentChallengeIndex_; }
    void setCurrentChallengeIndex(int index) { currentChallengeIndex_ = index; }
    [[nodiscard]] bool HasMoreChallenges() const { return currentChallengeIndex_ < ChallengesCount(); }
    // nullptr past the last challenge.
    [[nodiscard]] const core::ChallengeData* CurrentChallengeData() const {
        return GetChallengeDataByIdx(currentChallengeIndex_);
    }
    [[nodiscard]] const core::ChallengeData* GetChallengeData(const std::string& id) const;
    [[nodiscard]] const core::ChallengeData* GetChallengeDataByIdx(int idx) const;
    // -1 past the last challenge.
    [[nodiscard]] int GetChallengeRequiredOrbs(int idx) const;
    [[nodiscard]] int GetArcadeRequiredOrbs() const { return ArcadeZone::RequiredOrbs; }
    [[nodiscard]] bool IsChallengeUnlocked(int index) const;
    [[nodiscard]] bool IsArcadeUnlocked() const;
    [[nodiscard]] bool CanShowGameModes() const { return IsChallengeUnlocked(0); }

    /* TUTORIAL AND RUN COUNTERS */
    [[nodiscard]] virtual bool HasCompletedTutorial() const { return hasCompletedTutorial_; }
    void setHasCompletedTutorial(bool completed) { hasCompletedTutorial_ = completed; }
    [[nodiscard]] int CurrentTutorialSegmentIndex() const { return currentTutorialSegmentIndex; }
    [[nodiscard]] int CompletedSegmentsForSession() const { return completedSegmentsForSession_; }
    [[nodiscard]] int CompletedSegmentsForSessionNoScratch() const {
        return completedSegmentsForSessionNoScratch_;
    }
    [[nodiscard]] int InterruptCountForSesson() const { return interruptCountForSesson_; }
    [[nodiscard]] float InterruptSegmentTimer() const { return interruptSegmentTimer; }

    [[nodiscard]] SegmentGroupsInformation& Info() { return *info_; }
    [[nodiscard]] LevelServices& Services() { return *services_; }

    /* LIFECYCLE */
    void awake() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    static void registerType(engine::TypeRegistry& types);

    /* EVENT HANDLERS (public for the bus) */
    void OnGameStateUpdated(GameState previousGameState, GameState newGameState);
    void OnSegmentCompleted(SegmentBase* completedSegment, SegmentBase* nextSegment);
    void OnOrbsCollected(int totalOrbsCount);
    void OnCollisionSparks(ScreenSide side);
    void OnPlayerDashStartedDuringTutorial(DashPositionBase* target);
    void OnPlayerDashStartedDuringProgressMessage(DashPositionBase* target);

private:
    SegmentPick GetCampaignSegment();
    SegmentPick GetArcadeSegment();
    SegmentPick GetChallengeSegment();
    SegmentPick TakeOrderedHead();
    void TryEnqueueGoalMessageSegment();
    void TryEnqueueInterruptSegment();
    void TryEnqueueCampaignStartPowerUpSegments();
    void TryEnqueueTutorialSegments();
    void EnqueueChallengeSegments();
    void TryIncreaseDifficulty(bool enqueueGoalMessageSegment);
    // Whether this run plays the tutorial: a campaign run while it is not done.
    [[nodiscard]] bool playsTutorial() const;
    void showTutorialText();
    void subscribeProgressMessage();
    engine::Routine UpdateDifficultyTimerRoutine();
    [[nodiscard]] Difficulty& difficulty(int index) const;
    [[nodiscard]] static std::invalid_argument unknownMode(GameMode mode);

    static inline LevelController* instance_ = nullptr;

    std::unique_ptr<LevelServices> services_;
    engine::ContentLibrary* library_;
    std::unique_ptr<SegmentGroupsInformation> info_;
    engine::RingQueue<SegmentGroup*> segmentGroupsQueue;
    engine::RingQueue<SegmentPick> orderedSegmentsQueue;
    int currentDifficultyIndex = 0;
    int currentSpawnDifficultyIndex = 0;
    int currentTutorialSegmentIndex = 0;
    float interruptSegmentTimer = 0.0f;
    int currentInterruptSegmentTimeIndex = 0;
    bool isFirstPlaySession = true;
    bool hasNewGoalMessageAvailable = false;
    bool shouldEnqueueGoalMessageSegment = false;
    float arcadeSequenceUpdateTimer = 0.0f;
    bool hasCompletedTutorial_ = true;
    int currentChallengeIndex_ = 0;
    int interruptCountForSesson_ = 0;
    int completedSegmentsForSession_ = 0;
    int completedSegmentsForSessionNoScratch_ = 0;
    std::vector<engine::RoutineHandle> timerRoutines_;
    // Segments without a group (the start power-up templates) get this one, of type Collect.
    SegmentGroup ungrouped_{SegmentGroupType::Collect};
};

}  // namespace game
