/*
 * Decides which segment comes next and moves the player through zones, tutorial and challenges.
 * InitializeDifficulty sets the zone and empties two queues, InitializeSegments fills them for a
 * run, and GetNextSegment drains them: ordered segments first, then queued groups, then the zone's
 * own choice. Two indices track the zone: the spawn index moves on when a sprint is queued, the
 * current index follows when that sprint is completed. Game events drive the rest, and a per-frame
 * routine feeds the timers. Queued group pointers refer into info_, so its zones must stay in
 * place while they wait.
 */
#include "level/LevelController.h"

#include "engine/ContentLibrary.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "engine/Time.h"
#include "engine/TypeRegistry.h"
#include "level/GameLevelServices.h"
#include "level/LevelTester.h"
#include "level/SegmentBase.h"
#include "run/DashPositionBase.h"
#include "run/EventsController.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace game {

namespace {

// A missing segment and a segment without a group both give no value, which compares unequal to
// any group type.
std::optional<SegmentGroupType> groupTypeOf(const SegmentBase* segment) {
    if (segment == nullptr || segment->SegmentGroup == nullptr) {
        return std::nullopt;
    }
    return segment->SegmentGroup->SegmentGroupType();
}

}  // namespace

LevelController::LevelController() : library_(&engine::ContentLibrary::global()) {}

// Services passed in here are kept by awake, which makes the game's own set when there are none.
LevelController::LevelController(std::unique_ptr<LevelServices> services)
    : services_(std::move(services)), library_(&engine::ContentLibrary::global()) {}

LevelController::~LevelController() = default;

// Returns the exception for the caller to throw. A value outside the three known modes is shown as
// its number, since it has no name to look up.
std::invalid_argument LevelController::unknownMode(GameMode mode) {
    const std::string name =
        mode == GameMode::Campaign || mode == GameMode::Arcade || mode == GameMode::Challenge
            ? gameModeName(mode)
            : std::to_string(static_cast<int>(mode));
    return std::invalid_argument("Unknown GameMode: " + name);
}

/* LIFECYCLE */

void LevelController::awake() {
    instance_ = this;
    if (!services_) {
        services_ = std::make_unique<GameLevelServices>();
    }
    info_ = segmentGroupsInfo ? std::make_unique<SegmentGroupsInformation>(*segmentGroupsInfo)
                              : std::make_unique<SegmentGroupsInformation>();
    // At least one zone must exist: the saved zone is clamped to 0..count - 1, a range that would
    // be invalid with a count of 0.
    if (info_->difficulties.empty()) {
        engine::Log::error("The level definition has no zone; the campaign plays an empty one");
        info_->difficulties.emplace_back();
    }
    if (services_->isCoreInitialized()) {
        hasCompletedTutorial_ = services_->hasCompletedTutorial();
    }
}

void LevelController::start() {
    // Must come before InitializeDifficulty, which preloads the course at this index. With two
    // challenges counted, the index is 2, the third course.
    currentChallengeIndex_ = services_->getFinishedChallengesCount(true);
    InitializeDifficulty(true);
    services_->createGoalTimeline();
}

void LevelController::onEnable() {
    EventsController::OnGameStateUpdated.add(this, &LevelController::OnGameStateUpdated);
    EventsController::OnSegmentCompleted.add(this, &LevelController::OnSegmentCompleted);
    EventsController::OnOrbsCollected.add(this, &LevelController::OnOrbsCollected);
    EventsController::OnCollisionSparks.add(this, &LevelController::OnCollisionSparks);
}

void LevelController::onDisable() {
    EventsController::OnGameStateUpdated.remove(this, &LevelController::OnGameStateUpdated);
    EventsController::OnSegmentCompleted.remove(this, &LevelController::OnSegmentCompleted);
    EventsController::OnOrbsCollected.remove(this, &LevelController::OnOrbsCollected);
    EventsController::OnCollisionSparks.remove(this, &LevelController::OnCollisionSparks);
    // The two dash handlers are added during play and not in onEnable, but have to go here as
    // well, or the event would still call a disabled controller.
    EventsController::OnPlayerDashStarted.remove(this, &LevelController::OnPlayerDashStartedDuringTutorial);
    EventsController::OnPlayerDashStarted.remove(this,
                                                 &LevelController::OnPlayerDashStartedDuringProgressMessage);
}

void LevelController::onDestroy() {
    // The groups' preload routines run on this component and end with it.
    info_.reset();
    // A newer controller may have taken the slot in its awake; its registration is left alone.
    if (instance_ == this) {
        instance_ = nullptr;
    }
}

void LevelController::setChallengeRecords(const std::vector<core::ChallengeData>& records) {
    for (Challenge& challenge : info_->challenges) {
        // Cleared first, so a second call with fewer records leaves no old one behind. If several
        // records share the id, the last one wins, as the search runs to the end.
        challenge.challengeData.reset();
        for (const core::ChallengeData& record : records) {
            if (record.Id() == challenge.challengeId) {
                challenge.challengeData = record;
            }
        }
        if (!challenge.challengeData) {
            engine::Log::error("Challenge {} of the level definition has no challenge record",
                               challenge.challengeId);
        }
    }
}

/* SELECTION */

SegmentPick LevelController::GetNextSegment() {
    // A level tester replaces the whole selection: neither the queues nor the zone move on, and
    // its pick is returned as it is.
    if (LevelTester* tester = LevelTester::Instance()) {
        return tester->GetNextSegment();
    }
    SegmentPick pick;
    const GameMode mode = services_->gameMode();
    switch (mode) {
        case GameMode::Campaign:
            pick = GetCampaignSegment();
            break;
        case GameMode::Arcade:
            pick = GetArcadeSegment();
            break;
        case GameMode::Challenge:
            pick = GetChallengeSegment();
            break;
        default:
            throw unknownMode(mode);
    }
    if (pick.segment != nullptr && pick.group == nullptr) {
        pick.group = &ungrouped_;
    }
    return pick;
}

// The queue must not be empty; both callers check. The pools of the segment behind the head are
// requested now, one pick before it is needed.
SegmentPick LevelController::TakeOrderedHead() {
    SegmentPick pick = orderedSegmentsQueue.front();
    orderedSegmentsQueue.pop_front();
    if (!orderedSegmentsQueue.empty() && orderedSegmentsQueue.front().segment != nullptr) {
        CreatePools(*orderedSegmentsQueue.front().segment);
    }
    return pick;
}

SegmentPick LevelController::GetCampaignSegment() {
    // Both calls append to the group queue, so a message or interrupt that is due still waits
    // behind the ordered segments.
    TryEnqueueGoalMessageSegment();
    TryEnqueueInterruptSegment();
    if (!orderedSegmentsQueue.empty()) {
        return TakeOrderedHead();
    }
    if (!segmentGroupsQueue.empty()) {
        // A queued group gives one segment per entry and is then gone; to play two, it must be
        // queued twice.
        SegmentGroup* group = segmentGroupsQueue.front();
        segmentGroupsQueue.pop_front();
        if (!segmentGroupsQueue.empty()) {
            segmentGroupsQueue.front()->RecreatePoolsForPreloadedSegment();
        }
        return group->GetSegment();
    }
    // Uses the spawn index, so once a sprint has left the queue, segments of the new zone are laid
    // out while the player is still in the old one.
    Difficulty& zone = difficulty(currentSpawnDifficultyIndex);
    // The group is taken before the update moves the choice on. The group chosen next is then
    // asked to prepare its pools, a pick ahead of its use.
    SegmentGroup& group = zone.GetNextSegmentGroup();
    zone.UpdateNextSegmentGroup();
    zone.GetNextSegmentGroup().RecreatePoolsForPreloadedSegment();
    return group.GetSegment();
}

SegmentPick LevelController::GetArcadeSegment() {
    game::ArcadeZone& arcade = info_->arcadeZone;
    SegmentGroup& group = arcade.GetNextSegmentGroup();
    arcade.UpdateNextSegmentGroup();
    arcade.GetNextSegmentGroup().RecreatePoolsForPreloadedSegment();
    return group.GetSegment();
}

SegmentPick LevelController::GetChallengeSegment() {
    if (orderedSegmentsQueue.empty()) {
        return {};  // the course has ended
    }
    return TakeOrderedHead();
}

void LevelController::TryEnqueueGoalMessageSegment() {
    // During a mega jump the flag stays set, so the message is put off and not lost: a later
    // campaign pick queues it.
    if (!services_->isMegaJumpRunning() && hasNewGoalMessageAvailable) {
        hasNewGoalMessageAvailable = false;
        segmentGroupsQueue.push_back(
            &difficulty(currentDifficultyIndex).GetSegmentGroup(SegmentGroupType::GoalMessage));
    }
}

void LevelController::TryEnqueueInterruptSegment() {
    Difficulty& zone = difficulty(currentDifficultyIndex);
    // The timer itself keeps running through a mega jump, so an interrupt that fell due meanwhile
    // is queued at the first pick after it.
    if (services_->isMegaJumpRunning() || !zone.HasInterruptSegments || zone.InterruptSegmentTimes.empty()) {
        return;
    }
    const int last = static_cast<int>(zone.InterruptSegmentTimes.size()) - 1;
    // Keeps the index inside this zone's list, which may be shorter than the one it was counted
    // on.
    currentInterruptSegmentTimeIndex = std::min(currentInterruptSegmentTimeIndex, last);
    if (interruptSegmentTimer >
        zone.InterruptSegmentTimes[static_cast<std::size_t>(currentInterruptSegmentTimeIndex)]) {
        // The last time repeats. With times 20 and 40, the first interrupt is due after 20
        // seconds, the next 40 seconds after that, and so on every 40.
        if (currentInterruptSegmentTimeIndex < last) {
            ++currentInterruptSegmentTimeIndex;
        }
        interruptSegmentTimer = 0.0f;
        segmentGroupsQueue.push_back(&zone.GetSegmentGroup(SegmentGroupType::Interrupt));
    }
}

/* START OF A RUN */

void LevelController::InitializeSegments() {
    const GameMode mode = services_->gameMode();
    switch (mode) {
        case GameMode::Campaign:
            // Order matters: power-ups and tutorial share the ordered queue, so the power-up
            // segment is played before the tutorial.
            TryEnqueueCampaignStartPowerUpSegments();
            TryEnqueueTutorialSegments();
            // The orbs already owned may be enough for the next zone, so the run can begin with a
            // sprint.
            TryIncreaseDifficulty(shouldEnqueueGoalMessageSegment);
            // The opening goal message is for the first run after loading. Differing indices mean
            // that a sprint, with its own goal message behind it, has just been queued.
            if (HasCompletedTutorial() && isFirstPlaySession &&
                currentDifficultyIndex == currentSpawnDifficultyIndex) {
                hasNewGoalMessageAvailable = true;
            }
            return;
        case GameMode::Arcade:
            // Arcade needs no queue: GetArcadeSegment asks the arcade zone directly.
            return;
        case GameMode::Challenge:
            EnqueueChallengeSegments();
            return;
    }
    throw unknownMode(mode);
}

void LevelController::TryEnqueueCampaignStartPowerUpSegments() {
    const std::optional<std::vector<std::string>> ids = services_->getActiveChallengeIds();
    if (!ids || ids->empty()) {
        return;
    }
    using core::CollectableType;
    std::vector<CollectableType> kinds;
    for (const std::string& id : *ids) {
        // An id the level does not know (a save from another build) counts as no reward.
        if (const core::ChallengeData* data = GetChallengeData(id)) {
            kinds.push_back(data->RewardCollectableType());
        } else {
            engine::Log::warning("Running challenge reward {} matches no challenge of the level", id);
        }
    }
    const SegmentGroupsInformation& info = *info_;
    // Compares the whole list, length and order included, so a list of two kinds can't match a
    // template meant for one.
    const auto is = [&](std::initializer_list<CollectableType> expected) {
        return std::equal(kinds.begin(), kinds.end(), expected.begin(), expected.end());
    };
    SegmentTemplate chosen;
    if (is({CollectableType::Multiplier})) {
        chosen = info.multiplierCampaignStartPowerUpTemplate;
    } else if (is({CollectableType::Shield})) {
        chosen = info.shieldCampaignStartPowerUpTemplate;
    } else if (is({CollectableType::MegaJump})) {
        chosen = info.megaJumpCampaignStartPowerUpTemplate;
    } else if (is({CollectableType::Multiplier, CollectableType::Shield})) {
        chosen = info.multiplierAndShieldCampaignStartPowerUpTemplate;
    } else if (is({CollectableType::Multiplier, CollectableType::MegaJump})) {
        chosen = info.multiplierAndMegaJumpCampaignStartPowerUpTemplate;
    } else if (is({CollectableType::Shield, CollectableType::MegaJump})) {
        chosen = info.shieldAndMegaJumpCampaignStartPowerUpTemplate;
    } else if (kinds.size() == 3) {
        // Three rewards are matched by count alone, whatever their kinds. Ids that were not
        // recognised are not counted: three ids with one unknown are handled as a pair.
        chosen = info.allPowerUpsCampaignStartPowerUpTemplate;
    }
    if (chosen != nullptr) {
        // Nothing is queued when no combination matched or the matching template is not set in the
        // level.
        orderedSegmentsQueue.push_back({chosen, nullptr});
    }
}

void LevelController::TryEnqueueTutorialSegments() {
    if (HasCompletedTutorial()) {
        return;
    }
    const LoadedOrderedGroup& tutorial = info_->GetTutorialSegmentGroup();
    // Starts at the stored index, which a game over does not reset. After a failure in the third
    // of five segments, indices 2, 3 and 4 are queued and the first two are not repeated.
    for (int i = currentTutorialSegmentIndex; i < tutorial.Count(); ++i) {
        orderedSegmentsQueue.push_back(tutorial.GetSegment(i));
        CreatePools(*tutorial.asset->GetSegment(i));
    }
    // Sits in the group queue, so it follows once the last tutorial segment has been taken.
    segmentGroupsQueue.push_back(&info_->goalMessageSegmentGroup);
}

void LevelController::EnqueueChallengeSegments() {
    // Leaving the queue empty makes GetChallengeSegment return an empty pick, the same as a course
    // that has ended.
    if (!HasMoreChallenges() || currentChallengeIndex_ < 0) {
        engine::Log::error("No challenge {} to play", currentChallengeIndex_);
        return;
    }
    const LoadedOrderedGroup& course = info_->GetChallengeSegmentGroup(currentChallengeIndex_);
    for (int i = 0; i < course.Count(); ++i) {
        orderedSegmentsQueue.push_back(course.GetSegment(i));
        CreatePools(*course.asset->GetSegment(i));
    }
}

void LevelController::TryIncreaseDifficulty(bool enqueueGoalMessageSegment) {
    // The last zone has no successor: with three zones, spawn index 2 gives 2 + 1 >= 3 and stops
    // here.
    if (services_->isMegaJumpRunning() || currentSpawnDifficultyIndex + 1 >= DifficultiesCount()) {
        return;
    }
    Difficulty& spawnZone = difficulty(currentSpawnDifficultyIndex);
    // Reaching the count exactly is enough: at 100 required orbs, 99 stay and 100 advance.
    if (services_->totalOrbsCount() < spawnZone.OrbsCountToAdvance) {
        return;
    }
    // The next zone is initialised before the index moves, so it is ready by the time
    // GetCampaignSegment draws from it.
    info_->InitDifficulty(difficulty(currentSpawnDifficultyIndex + 1));
    SegmentGroup& goalMessage = spawnZone.GetSegmentGroup(SegmentGroupType::GoalMessage);
    if (enqueueGoalMessageSegment) {
        segmentGroupsQueue.push_back(&goalMessage);
    }
    // Sprint and messages come from the zone being left. The queue gains an optional message, the
    // sprint and a closing message, after which picks come from the new zone.
    segmentGroupsQueue.push_back(&spawnZone.GetSegmentGroup(SegmentGroupType::Sprint));
    segmentGroupsQueue.push_back(&goalMessage);
    // The current index stays behind on purpose: OnSegmentCompleted recognises a finished advance
    // by the difference.
    ++currentSpawnDifficultyIndex;
}

void LevelController::InitializeDifficulty(bool enqueueGoalMessageSegment) {
    shouldEnqueueGoalMessageSegment = enqueueGoalMessageSegment;
    // The saved zone comes from a merged store: one this level does not have plays its last zone.
    const int saved = services_->getCurrentZone();
    // With five zones, a saved 7 plays zone 4 and a negative value plays zone 0. The saved value
    // itself is not rewritten here.
    const int zone = std::clamp(saved, 0, DifficultiesCount() - 1);
    if (zone != saved) {
        engine::Log::warning("Saved zone {} is not in the level; playing zone {}", saved, zone);
    }
    // Setting both indices back to the saved zone drops an advance whose sprint was not completed;
    // InitializeSegments checks the orbs again and can queue it anew.
    currentDifficultyIndex = zone;
    currentSpawnDifficultyIndex = zone;
    info_->Init(zone);
    // What the last run left waiting must not leak into the next one; InitializeSegments adds to
    // the queues without clearing them.
    segmentGroupsQueue.clear();
    orderedSegmentsQueue.clear();
    if (!HasCompletedTutorial()) {
        startRoutine(info_->PreloadTutorialSegmentGroup());
    }
    // The index equals the number of challenges once all are counted, and then there is no course
    // to preload.
    if (currentChallengeIndex_ >= 0 && currentChallengeIndex_ < ChallengesCount()) {
        startRoutine(info_->PreloadChallengeSegmentGroup(currentChallengeIndex_));
    }
    if (services_->gameMode() == GameMode::Campaign) {
        services_->updateCampaignColorSet(currentDifficultyIndex);
    } else {
        services_->updateArcadeColorSet(0);
    }
}

void LevelController::EnqueueGoalMessageSegment() {
    // Going through the flag means that a request made during a mega jump is remembered and tried
    // again at later campaign picks.
    hasNewGoalMessageAvailable = true;
    TryEnqueueGoalMessageSegment();
}

void LevelController::CreatePools(const engine::Template& segment) {
    services_->createPools(segment);
}

/* QUERIES */

Difficulty& LevelController::difficulty(int index) const {
    // Bounds are checked: a bad index throws std::out_of_range, and so does a negative one, which
    // turns into a huge unsigned value.
    return info_->difficulties.at(static_cast<std::size_t>(index));
}

const Difficulty& LevelController::CurrentDifficulty() const {
    return difficulty(currentDifficultyIndex);
}

int LevelController::DifficultiesCount() const {
    return static_cast<int>(info_->difficulties.size());
}

int LevelController::GetOrbsCountToAdvance(int difficultyIndex) const {
    return difficulty(difficultyIndex).OrbsCountToAdvance;
}

const game::ArcadeZone& LevelController::ArcadeZone() const {
    return info_->arcadeZone;
}

int LevelController::ChallengesCount() const {
    return static_cast<int>(info_->challenges.size());
}

const core::ChallengeData* LevelController::GetChallengeData(const std::string& id) const {
    if (id.empty()) {
        return nullptr;
    }
    for (const Challenge& challenge : info_->challenges) {
        if (challenge.challengeId == id) {
            return challenge.ChallengeData();
        }
    }
    return nullptr;
}

const core::ChallengeData* LevelController::GetChallengeDataByIdx(int idx) const {
    if (idx < 0 || idx >= ChallengesCount()) {
        return nullptr;
    }
    return info_->challenges[static_cast<std::size_t>(idx)].ChallengeData();
}

int LevelController::GetChallengeRequiredOrbs(int idx) const {
    const core::ChallengeData* data = GetChallengeDataByIdx(idx);
    // -1 marks a challenge without data. IsChallengeUnlocked tests for it first, as any orb count
    // would otherwise reach it.
    return data != nullptr ? data->RequiredOrbs() : -1;
}

bool LevelController::IsChallengeUnlocked(int index) const {
    const int required = GetChallengeRequiredOrbs(index);
    return required >= 0 && services_->totalOrbsCount() >= required;
}

bool LevelController::IsArcadeUnlocked() const {
    return services_->totalOrbsCount() >= GetArcadeRequiredOrbs();
}

/* EVENTS */

void LevelController::OnGameStateUpdated(GameState, GameState newGameState) {
    switch (newGameState) {
        case GameState::Initialization:
            // Progress within the tutorial is deliberately absent from this list; it carries over
            // between runs.
            currentInterruptSegmentTimeIndex = 0;
            interruptSegmentTimer = 0.0f;
            interruptCountForSesson_ = 0;
            arcadeSequenceUpdateTimer = 0.0f;
            // The last run's play time would otherwise unlock the extra life until the timer's first tick.
            info_->arcadeZone.currentTime = 0.0f;
            completedSegmentsForSession_ = 0;
            completedSegmentsForSessionNoScratch_ = 0;
            break;
        case GameState::Gameplay:
            // The handle is kept so that the game over can stop the timer.
            timerRoutines_.push_back(startRoutine(UpdateDifficultyTimerRoutine()));
            if (services_->gameMode() == GameMode::Campaign) {
                services_->startTimeScaleIncreaseCampaign(CurrentDifficulty());
            } else if (services_->gameMode() == GameMode::Arcade) {
                services_->startTimeScaleIncreaseArcade(info_->arcadeZone);
            }
            // OnSegmentCompleted announces a message segment when the one before it is completed.
            // The first segment has none before it, so it is handled here.
            if (services_->firstLiveSegmentGroupType() == SegmentGroupType::GoalMessage) {
                services_->showGameplayProgressMessage(false);
                subscribeProgressMessage();
            }
            if (playsTutorial()) {
                showTutorialText();
                // The state can be entered again while the handler is still attached, and a second
                // subscription would call it twice.
                if (!EventsController::OnPlayerDashStarted.contains(
                        this, &LevelController::OnPlayerDashStartedDuringTutorial)) {
                    EventsController::OnPlayerDashStarted.add(
                        this, &LevelController::OnPlayerDashStartedDuringTutorial);
                }
            }
            break;
        case GameState::GameOver:
            services_->hideGameplayProgressMessage();
            isFirstPlaySession = false;
            hasNewGoalMessageAvailable = false;
            // False means that a sprint at the start of the next run comes without the goal
            // message in front of it; the one behind it stays.
            InitializeDifficulty(false);
            for (engine::RoutineHandle handle : timerRoutines_) {
                stopRoutine(handle);
            }
            timerRoutines_.clear();
            services_->stopTimeScaleIncrease();
            services_->hideTutorialMessage();
            EventsController::OnPlayerDashStarted.remove(this,
                                                         &LevelController::OnPlayerDashStartedDuringTutorial);
            if (LevelTester* tester = LevelTester::Instance()) {
                tester->ResetProgression();
            }
            break;
        case GameState::AutoScrolling:
            break;
    }
}

void LevelController::OnSegmentCompleted(SegmentBase* completedSegment, SegmentBase* nextSegment) {
    ++completedSegmentsForSession_;
    // Testing for equality reports once per streak. A collision sets the count back to 0, so a new
    // streak can report again.
    if (++completedSegmentsForSessionNoScratch_ == SEGMENTS_NO_SCRATCH_REPORT) {
        services_->report15SegmentsNoScratch();
    }
    const std::optional<SegmentGroupType> completed = groupTypeOf(completedSegment);
    const bool wasSprint = completed == SegmentGroupType::Sprint;
    if (wasSprint) {
        // Equal indices mean that the sprint led to no new zone, so nothing is saved or reported.
        if (currentDifficultyIndex != currentSpawnDifficultyIndex) {
            // Sent before the index changes, so it names the zone just finished: going from 2 to 3
            // reports "2", and 3 is saved below.
            services_->onSprintSuccess(std::to_string(currentDifficultyIndex));
            currentDifficultyIndex = currentSpawnDifficultyIndex;
            services_->setCurrentZone(currentDifficultyIndex,
                                      services_->currentSessionOrbsCountWithMultiplier());
            services_->tryCompleteZoneGoal();
            // Interrupt times belong to a zone, so the count starts over with the new zone's first
            // entry.
            interruptSegmentTimer = 0.0f;
            currentInterruptSegmentTimeIndex = 0;
        }
        services_->updateCampaignColorSet(currentDifficultyIndex);
    }
    if (nextSegment != nullptr && groupTypeOf(nextSegment) == SegmentGroupType::GoalMessage) {
        // The flag tells the message whether it follows a sprint.
        services_->showGameplayProgressMessage(wasSprint);
        subscribeProgressMessage();
    }
    if (completed == SegmentGroupType::Interrupt) {
        ++interruptCountForSesson_;
    }
    // Segments chosen by a level tester are not the tutorial's, so they must not move it on.
    if (LevelTester::Instance() != nullptr) {
        return;
    }
    if (playsTutorial()) {
        ++currentTutorialSegmentIndex;
        // With four tutorial segments, the index going from 3 to 4 completes the tutorial; below
        // that, the next segment's text is shown.
        if (currentTutorialSegmentIndex >= info_->GetTutorialSegmentGroup().Count()) {
            // Set in the controller as well as in the core, so the tutorial ends for this session
            // even if the core is not ready to store it.
            hasCompletedTutorial_ = true;
            services_->setHasCompletedTutorial();
            EventsController::OnPlayerDashStarted.remove(this,
                                                         &LevelController::OnPlayerDashStartedDuringTutorial);
            services_->hideTutorialMessage();
            services_->tutorialComplete();
        } else {
            showTutorialText();
        }
    }
}

void LevelController::OnOrbsCollected(int) {
    // Checked at each collection, so the sprint is queued as soon as the total suffices and no
    // mega jump is running.
    TryIncreaseDifficulty(true);
}

void LevelController::OnCollisionSparks(ScreenSide) {
    completedSegmentsForSessionNoScratch_ = 0;
}

void LevelController::OnPlayerDashStartedDuringTutorial(DashPositionBase* target) {
    // The text stays through the dashes inside a segment and goes with the dash to its last
    // position. A dash without a target leaves it up.
    if (target != nullptr && target->IsLastDashPositionForSegment) {
        services_->hideTutorialMessage();
    }
}

void LevelController::OnPlayerDashStartedDuringProgressMessage(DashPositionBase*) {
    services_->hideGameplayProgressMessage();
    // Works once per message: the handler removes itself, and the next message subscribes it
    // again.
    EventsController::OnPlayerDashStarted.remove(this,
                                                 &LevelController::OnPlayerDashStartedDuringProgressMessage);
}

// One subscription at most, so that the message hides at the next dash however often it was shown.
void LevelController::subscribeProgressMessage() {
    if (!EventsController::OnPlayerDashStarted.contains(
            this, &LevelController::OnPlayerDashStartedDuringProgressMessage)) {
        EventsController::OnPlayerDashStarted.add(this,
                                                  &LevelController::OnPlayerDashStartedDuringProgressMessage);
    }
}

bool LevelController::playsTutorial() const {
    // Only campaign runs queue the tutorial's segments: arcade and challenge runs neither show its texts nor
    // move it on.
    return !HasCompletedTutorial() && services_->gameMode() == GameMode::Campaign;
}

void LevelController::showTutorialText() {
    const std::vector<std::string>* keys = tutorialTexts ? &tutorialTexts->tutorialSegmentTexts : nullptr;
    // Texts are matched to tutorial segments by index. A missing asset or a list that is too short
    // costs the text but not the run.
    if (keys == nullptr || currentTutorialSegmentIndex < 0 ||
        currentTutorialSegmentIndex >= static_cast<int>(keys->size())) {
        engine::Log::warning("No tutorial text for tutorial segment {}", currentTutorialSegmentIndex);
        return;
    }
    services_->showTutorialMessage(
        services_->localize((*keys)[static_cast<std::size_t>(currentTutorialSegmentIndex)]));
}

// The level timers run on unscaled play time and stand still while the game is paused (time scale 0).
engine::Routine LevelController::UpdateDifficultyTimerRoutine() {
    // Sits out the frame in which the routine was started, so its time is not counted.
    co_await engine::WaitFrame{};
    while (true) {
        const float scale = engine::Time::timeScale();
        if (scale > 0.0f) {
            // Dividing undoes the speed-up: a frame of 0.03 at time scale 1.5 counts as 0.02. The
            // test above also keeps a scale of 0 out of the division.
            const float unscaled = engine::Time::deltaTime() / scale;
            interruptSegmentTimer += unscaled;
            arcadeSequenceUpdateTimer += unscaled;
            // Passes the total play time and not the step, so the arcade zone needs no clock of
            // its own.
            info_->arcadeZone.CheckTimedEvents(arcadeSequenceUpdateTimer);
        }
        co_await engine::WaitFrame{};
    }
}

// Both fields may stay unset: awake then starts from an empty definition, and showTutorialText
// logs a warning in place of a text.
void LevelController::registerType(engine::TypeRegistry& types) {
    types.component<LevelController>("LevelController")
        .field("segmentGroupsInfo", &LevelController::segmentGroupsInfo)
        .field("tutorialTexts", &LevelController::tutorialTexts);
}

}  // namespace game
