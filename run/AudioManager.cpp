/*
 * Turns the game's calls and the bus's events into requests to the sound library; fire and play
 * drop theirs while the sound is off. SetSoundState alone changes that switch, update carries out
 * three timed jobs (a negative time means none is due), and looping groups are shared through the
 * user counts in singularSounds_. With the sound on, a passed dash position makes
 * UpdateActiveObstacles rebuild the segment and obstacle sets, which decide what
 * CanPlayActionSound lets through and which segments start or stop their ambients. Reset drops
 * counts, sets and the pending clip together, at a switch-off and at the game over.
 */
#include "run/AudioManager.h"

#include "engine/Audio.h"
#include "engine/Random.h"
#include "engine/SilentService.h"
#include "engine/Time.h"
#include "engine/TypeRegistry.h"
#include "level/SegmentBase.h"
#include "run/DashPositionBase.h"
#include "run/EventsController.h"
#include "run/GameController.h"
#include "world/ObstacleBase.h"

namespace game {

namespace {

constexpr float kRandomClipMin = 10.0f;
constexpr float kRandomClipMax = 20.0f;
// Seconds added to the random 10 to 20 only when a clip has just played: the first clip of a run
// comes 10 to 20 seconds after it was scheduled, the following ones 40 to 50 seconds apart.
constexpr float kRandomClipInterval = 30.0f;
// Height above the next dash position that still counts as reached: with the next position at y 10
// and a segment at rest, an obstacle at 10.05 is in range and one at 10.2 is not.
constexpr float kInRangeMargin = 0.1f;

// The composite segment an obstacle's own segment belongs to: the obstacle's owner when that is not the
// segment whose list holds it (nullptr for an obstacle of a top-level segment).
SegmentBase* compositeOf(ObstacleBase* obstacle) {
    SegmentBase* direct = obstacle->GetDirectSegment();
    return obstacle->Segment != nullptr && obstacle->Segment != direct ? obstacle->Segment : nullptr;
}

// Compares weak handles instead of raw pointers, so a new component at a destroyed one's address
// does not match. A null item is reported absent whatever the list holds.
template <class T>
bool containsLive(const std::vector<engine::WeakComponent<T>>& list, T* item) {
    const engine::WeakComponent<T> key(item);
    return item != nullptr && std::find(list.begin(), list.end(), key) != list.end();
}

}  // namespace

void AudioManager::registerType(engine::TypeRegistry& types) {
    // The strings are the names content uses to set these fields, so they have to stay in step
    // with the content and not just with the members.
    types.component<AudioManager>("AudioManager")
        .field("snapshotSoundOn", &AudioManager::snapshotSoundOn)
        .field("snapshotSoundOff", &AudioManager::snapshotSoundOff)
        .field("snapshotSoundPauseMenu", &AudioManager::snapshotSoundPauseMenu)
        .field("eventOnInitialGameStart", &AudioManager::eventOnInitialGameStart)
        .field("eventOnGameOver", &AudioManager::eventOnGameOver)
        .field("eventOnGameplay", &AudioManager::eventOnGameplay)
        .field("eventOnPlayerDash", &AudioManager::eventOnPlayerDash)
        .field("eventOnPlayerHit", &AudioManager::eventOnPlayerHit)
        .field("eventOnPlayerLoop", &AudioManager::eventOnPlayerLoop)
        .field("eventOnPlayerInGravity", &AudioManager::eventOnPlayerInGravity)
        .field("eventOnPlayerQuorvel", &AudioManager::eventOnPlayerQuorvel)
        .field("eventOnPlayerQuorvelEnd", &AudioManager::eventOnPlayerQuorvelEnd)
        .field("eventOnPlayerMegaJump", &AudioManager::eventOnPlayerMegaJump)
        .field("eventOnPlayerShieldOn", &AudioManager::eventOnPlayerShieldOn)
        .field("eventOnPlayerShieldOff", &AudioManager::eventOnPlayerShieldOff)
        .field("eventOnPlayerRevive", &AudioManager::eventOnPlayerRevive)
        .field("soundGroupOrbFieldAmbient", &AudioManager::soundGroupOrbFieldAmbient)
        .field("soundGroupOnOrbCollected", &AudioManager::soundGroupOnOrbCollected)
        .field("soundGroupOnOrbAbsorbed", &AudioManager::soundGroupOnOrbAbsorbed)
        .field("eventOnSprintAlarmOn", &AudioManager::eventOnSprintAlarmOn)
        .field("eventOnSprintAlarmOff", &AudioManager::eventOnSprintAlarmOff)
        .field("soundGroupSprintAlarm", &AudioManager::soundGroupSprintAlarm)
        .field("eventPlayRandomClip", &AudioManager::eventPlayRandomClip)
        .field("soundGroupObsChangeDirection", &AudioManager::soundGroupObsChangeDirection)
        .field("soundGroupObsChangeRotation", &AudioManager::soundGroupObsChangeRotation)
        .field("soundGroupObsClosing", &AudioManager::soundGroupObsClosing)
        .field("soundGroupObsLaserStart", &AudioManager::soundGroupObsLaserStart)
        .field("soundGroupObsRotation", &AudioManager::soundGroupObsRotation)
        .field("soundGroupObsLaserActive01", &AudioManager::soundGroupObsLaserActive01)
        .field("eventOnPlayerMultiplier", &AudioManager::eventOnPlayerMultiplier)
        .field("eventSoundOnInit", &AudioManager::eventSoundOnInit)
        .field("eventSoundOnMenu", &AudioManager::eventSoundOnMenu)
        .field("soundGroupUIClick", &AudioManager::soundGroupUIClick)
        .field("soundGroupUIClickFalse", &AudioManager::soundGroupUIClickFalse)
        .field("eventPlayArcadeRandomClip", &AudioManager::eventPlayArcadeRandomClip)
        .field("soundGroupOnPlayerChainDash", &AudioManager::soundGroupOnPlayerChainDash)
        .field("eventOnGameOverMusic", &AudioManager::eventOnGameOverMusic);
}

/* LIFECYCLE */

AudioManager& AudioManager::Get() {
    // The mark makes SetSoundState refuse the silent director, so its sound stays off and the
    // hooks stop before they reach library(). Code that uses library() without first testing
    // isSoundEnabled_ needs its own test of silent_, as modeEvent and OnGameOver have.
    return engine::instanceOrSilent(instance_, [](AudioManager& silent) { silent.silent_ = true; });
}

void AudioManager::awake() {
    // The director that woke last is the one Get answers.
    instance_ = this;
}

void AudioManager::onEnable() {
    // These listeners stay registered while the sound is off; the handlers or fire and play do the
    // filtering. A listener added here needs its twin in onDisable.
    EventsController::OnPlayerDashPositionPassed.add(this, &AudioManager::onDashPositionPassed);
    EventsController::OnCollisionSparks.add(this, &AudioManager::onCollisionSparks);
    EventsController::OnShield.add(this, &AudioManager::onShield);
    EventsController::OnPlayerDashEnded.add(this, &AudioManager::onDashEnded);
    EventsController::OnPlayerChainDashStarted.add(this, &AudioManager::onChainDashStarted);
    EventsController::OnGameStateUpdated.add(this, &AudioManager::onGameStateUpdated);
}

void AudioManager::onDisable() {
    EventsController::OnPlayerDashPositionPassed.remove(this, &AudioManager::onDashPositionPassed);
    EventsController::OnCollisionSparks.remove(this, &AudioManager::onCollisionSparks);
    EventsController::OnShield.remove(this, &AudioManager::onShield);
    EventsController::OnPlayerDashEnded.remove(this, &AudioManager::onDashEnded);
    EventsController::OnPlayerChainDashStarted.remove(this, &AudioManager::onChainDashStarted);
    EventsController::OnGameStateUpdated.remove(this, &AudioManager::onGameStateUpdated);
}

void AudioManager::onDestroy() {
    // A director that has already been replaced must not clear its successor's registration.
    if (instance_ == this) {
        instance_ = nullptr;
    }
}

void AudioManager::update() {
    const double now = engine::Time::time();
    // PlayRandomClip moves this time forward before it fires, so one deadline gives one clip and
    // not one per frame.
    if (playRandomClipTime_ > 0.0 && playRandomClipTime_ < now) {
        PlayRandomClip();
    }
    if (stopEverythingTime_ > 0.0 && stopEverythingTime_ < now) {
        // The stop was scheduled by a switch-off. It is carried out only if the sound is still
        // off, and the deadline is cleared either way.
        if (!isSoundEnabled_) {
            library().stopAll();
        }
        stopEverythingTime_ = -1.0;
    }
    if (gameOverMusicTime_ >= 0.0 && gameOverMusicTime_ <= engine::Time::unscaledTime()) {
        // The time is used up even when the sound is off and fire does nothing. SetSoundState
        // reads the negative value as "already due" and starts the music itself if the sound comes
        // on later.
        gameOverMusicTime_ = -1.0;
        fire(eventOnGameOverMusic);
    }
}

void AudioManager::onGameStateUpdated(GameState, GameState state) {
    // Counted in unscaled time: the game-over screen may slow or stop the game's clock.
    gameOverMusicTime_ =
        state == GameState::GameOver ? engine::Time::unscaledTime() + GAME_OVER_MUSIC_DELAY : -1.0;
}

engine::Audio& AudioManager::library() const {
    return gameObject().engine().audio();
}

/* SOUND CONTROL */

float AudioManager::SetSoundState(bool isEnabled, bool force) {
    // During a pause the request is refused, forced or not, and isSoundEnabled_ keeps its value;
    // the pause menu hands over its choice through SetSoundOnExitPauseMenu. Without force, asking
    // for the present state does nothing and answers 0.
    if (silent_ || isOnPause_ || (isEnabled == isSoundEnabled_ && !force)) {
        return 0.0f;
    }
    isSoundEnabled_ = isEnabled;
    if (isEnabled) {
        library().transitionToSnapshot(snapshotSoundOn, SOUND_CONTROL_FADE_TIME);
        const GameController* run = GameController::Instance();
        // Without a run the state counts as Initialization, which leads to eventSoundOnInit below.
        const GameState state = run != nullptr ? run->gameState() : GameState::Initialization;
        if (state == GameState::GameOver) {
            // The game-over screen's own music, not the run's (once it is due: the sting comes first).
            if (gameOverMusicTime_ < 0.0) {
                fire(eventOnGameOverMusic);
            }
        } else {
            fire(state == GameState::Gameplay ? modeEvent(eventSoundOnMenu) : eventSoundOnInit);
        }
        // Cancels the stop left by a recent switch-off, which would otherwise stay pending.
        stopEverythingTime_ = -1.0;
    } else {
        library().transitionToSnapshot(snapshotSoundOff, SOUND_CONTROL_FADE_TIME);
        // The full stop waits for the snapshot's fade: switched off at game time 100, the sounds
        // are stopped in the first update after 101.
        stopEverythingTime_ = engine::Time::time() + SOUND_CONTROL_FADE_TIME;
        // Has to clear the counts here: while the sound is off StopSingularSound ignores its
        // calls, so users that leave in that time would never be taken off.
        Reset();
    }
    return SOUND_CONTROL_FADE_TIME;
}

float AudioManager::SetSoundOnEnterPauseMenu() {
    if (isSoundEnabled_) {
        library().transitionToSnapshot(snapshotSoundPauseMenu, 0.0f);
        // Stops the sounds but leaves the loop counts and the active sets alone; ResumeLoops
        // rebuilds the loops from those counts.
        library().stopAll();
        stopEverythingTime_ = -1.0;
    }
    isOnPause_ = true;
    return 0.0f;
}

float AudioManager::SetSoundOnExitPauseMenu(bool soundEnabled) {
    // Must come before SetSoundState, which refuses requests during a pause.
    isOnPause_ = false;
    // Forced because the state is often the same as before the pause, and the pause snapshot still
    // has to be left and the music fired again. If the answer is off, this clears the counts and
    // ResumeLoops does nothing.
    const float seconds = SetSoundState(soundEnabled, true);
    // The pause stopped every sound but its loops still have their users (the segments near the ship,
    // a laser that shines): they come back, or they would stay silent until their counts fell to 0.
    ResumeLoops();
    return seconds;
}

void AudioManager::ResumeLoops() {
    if (!isSoundEnabled_) {
        return;
    }
    engine::Audio& audio = library();
    for (const auto& [group, users] : singularSounds_) {
        if (users > 0 && !audio.isGroupPlaying(group)) {
            // Started at volume 0 so that the loop fades in over FADE_TIME and does not return at
            // full strength.
            audio.setGroupVolume(group, 0.0f);
            audio.playGroup(group);
            audio.fadeGroup(group, FADE_IN_VOLUME, FADE_TIME);
        }
    }
}

/* THE RUN AND THE SHIP */

void AudioManager::OnInitialGameStart(bool scheduleRandomClip) {
    fire(eventOnInitialGameStart);
    if (scheduleRandomClip) {
        ScheduleRandomClip(0.0);
    }
}

void AudioManager::OnEnterGameplay() {
    fire(modeEvent(eventOnGameplay));
    // Replaces a clip time that is already pending; there is a single one, so two clips are never
    // queued.
    ScheduleRandomClip(0.0);
}

void AudioManager::OnGameOver() {
    if (!silent_) {
        // Comes before the event, so the run's loops are fading when it fires. Reset leaves
        // gameOverMusicTime_ alone, so it does not matter whether the change of game state arrives
        // before or after this call.
        Reset();
    }
    fire(eventOnGameOver);
}

void AudioManager::OnPlayerDash() {
    fire(eventOnPlayerDash);
}

void AudioManager::OnPlayerQuorvel() {
    fire(eventOnPlayerQuorvel);
    // Remembered so that onDashEnded fires the end event for this dash and stays quiet after an
    // ordinary one. It is set even with the sound off, where both events are dropped by fire.
    hasPlayedQuorvel_ = true;
}

void AudioManager::OnPlayerQuorvelEnded() {
    fire(eventOnPlayerQuorvelEnd);
    hasPlayedQuorvel_ = false;
}

void AudioManager::OnPlayerHit() {
    fire(eventOnPlayerHit);
}

void AudioManager::OnPlayerInLoop() {
    fire(eventOnPlayerLoop);
}

void AudioManager::OnPlayerInGravity() {
    fire(eventOnPlayerInGravity);
}

void AudioManager::OnPlayerMegaJump() {
    fire(eventOnPlayerMegaJump);
}

void AudioManager::OnPlayerShieldOn() {
    fire(eventOnPlayerShieldOn);
}

void AudioManager::OnPlayerShieldOff() {
    fire(eventOnPlayerShieldOff);
}

void AudioManager::OnPlayerMultiplier() {
    fire(eventOnPlayerMultiplier);
}

void AudioManager::OnPlayerRevive() {
    fire(eventOnPlayerRevive);
}

void AudioManager::OnOrbCollected() {
    play(soundGroupOnOrbCollected);
}

void AudioManager::OnOrbAbsorbed() {
    play(soundGroupOnOrbAbsorbed);
}

/* SEGMENTS AND OBSTACLES */

void AudioManager::ActivateSprintAlarm() {
    fire(eventOnSprintAlarmOn);
}

void AudioManager::DeactivateSprintAlarm() {
    fire(eventOnSprintAlarmOff);
}

void AudioManager::PlaySprintAlarm() {
    play(soundGroupSprintAlarm);
}

void AudioManager::PlayObstacleOrbFieldAmbient() {
    PlaySingularSound(soundGroupOrbFieldAmbient, true);
}

void AudioManager::StopObstacleOrbFieldAmbient() {
    StopSingularSound(soundGroupOrbFieldAmbient, true);
}

void AudioManager::PlayObstacleAmbient(const std::string& sound) {
    PlaySingularSound(sound, true);
}

void AudioManager::StopObstacleAmbient(const std::string& sound) {
    StopSingularSound(sound, true);
}

void AudioManager::PlaySegmentActionRotation() {
    // One group serves every rotating segment: the first user starts it and the last one to leave
    // fades it out.
    PlaySingularSound(soundGroupObsRotation, true);
}

void AudioManager::StopSegmentActionRotation() {
    StopSingularSound(soundGroupObsRotation, true);
}

void AudioManager::PlayObstacleChangeDirection(ObstacleBase* obstacle) {
    if (CanPlayActionSound(obstacle)) {
        play(soundGroupObsChangeDirection);
    }
}

void AudioManager::PlayObstacleChangeRotation(ObstacleBase* obstacle) {
    if (CanPlayActionSound(obstacle)) {
        play(soundGroupObsChangeRotation);
    }
}

void AudioManager::PlayObstacleClosing(ObstacleBase* obstacle) {
    if (CanPlayActionSound(obstacle)) {
        play(soundGroupObsClosing);
    }
}

void AudioManager::PlayObstacleLaserStart(ObstacleBase* obstacle) {
    if (CanPlayActionSound(obstacle)) {
        play(soundGroupObsLaserStart);
    }
}

bool AudioManager::PlayObstacleLaser(ObstacleBase* obstacle) {
    // A refused laser is not counted as a user, so its caller must remember the false and not call
    // StopObstacleLaser later; that stop would take away another laser's user.
    if (!CanPlayActionSound(obstacle)) {
        return false;
    }
    PlaySingularSound(soundGroupObsLaserActive01, false);
    return true;
}

void AudioManager::StopObstacleLaser(ObstacleBase*) {
    // Not gated by CanPlayActionSound: the laser may have left the active set since it started,
    // and its user still has to be released.
    StopSingularSound(soundGroupObsLaserActive01, true);
}

void AudioManager::OnSegmentNotifiedObstaclesPlayerHasEntered(SegmentBase* segment) {
    if (!isSoundEnabled_ || !delayedSegments_.contains(segment)) {
        return;
    }
    // Starts the ambients UpdateActiveObstacles held back. Taking the segment off the waiting list
    // makes a second notice do nothing, and lets the segment be stopped normally once it is left
    // behind.
    segment->PlayAmbientSounds();
    delayedSegments_.erase(segment);
}

bool AudioManager::CanPlayActionSound(ObstacleBase* obstacle) {
    // isUsable comes first because the segment is called below. After it, three things must hold:
    // the direct segment is active, it permits action sounds, and this very obstacle is active,
    // not just a neighbour in the same segment.
    if (!isSoundEnabled_ || !isUsable(obstacle)) {
        return false;
    }
    SegmentBase* segment = obstacle->GetDirectSegment();
    return activeSegments_.contains(segment) && segment->PlayActionSounds() &&
           containsLive(activeObstacles_, obstacle);
}

/* BUTTONS */

void AudioManager::PlayUIClick() {
    play(soundGroupUIClick);
}

void AudioManager::PlayUIClickFalse() {
    play(soundGroupUIClickFalse);
}

/* STATE */

int AudioManager::loopUsers(const std::string& group) const {
    // Looks the group up without the index operator, which would add an entry for a group that was
    // never started.
    const auto it = singularSounds_.find(group);
    return it == singularSounds_.end() ? 0 : it->second;
}

bool AudioManager::isSegmentActive(SegmentBase* segment) const {
    return activeSegments_.contains(segment);
}

bool AudioManager::isObstacleActive(ObstacleBase* obstacle) const {
    return containsLive(activeObstacles_, obstacle);
}

/* INSIDE */

void AudioManager::fire(const std::string& event) {
    if (isSoundEnabled_) {
        library().fireEvent(event);
    }
}

void AudioManager::play(const std::string& group) {
    if (isSoundEnabled_) {
        library().playGroup(group);
    }
}

std::string AudioManager::modeEvent(const std::string& event) const {
    const GameController* run = GameController::Instance();
    // Campaign, no run and the silent director use the plain name. The silent one has to leave
    // here, because the bank is read below before fire can filter anything.
    if (silent_ || run == nullptr || run->gameMode() == GameMode::Campaign) {
        return event;
    }
    const std::string variant = event + (run->gameMode() == GameMode::Arcade ? "Arcade" : "Challenge");
    // In an arcade run "OnGameplay" becomes "OnGameplayArcade" if the bank knows that event and
    // stays "OnGameplay" if not, so a variant may be left out of the content.
    return library().bank().event(variant) != nullptr ? variant : event;
}

void AudioManager::PlaySingularSound(const std::string& group, bool fadeIn) {
    if (!isSoundEnabled_) {
        return;
    }
    // A group's first use creates its count at 0, so this gives 1 and starts the loop. With two
    // users the count goes 1, 2, then 1, 0 as they stop, and only the first and last steps are
    // heard.
    if (++singularSounds_[group] != 1) {
        return;
    }
    engine::Audio& audio = library();
    // A group still fading out from its last user is not restarted; the fade below brings it back
    // up from where it is.
    if (!audio.isGroupPlaying(group)) {
        if (fadeIn) {
            audio.setGroupVolume(group, 0.0f);
        }
        audio.playGroup(group);
    }
    // Needed without fadeIn too, since an earlier stop may have left the group's volume at 0.
    audio.fadeGroup(group, FADE_IN_VOLUME, FADE_TIME);
}

void AudioManager::StopSingularSound(const std::string& group, bool fadeOut) {
    if (!isSoundEnabled_) {
        return;
    }
    const auto it = singularSounds_.find(group);
    // Stops whose start was forgotten by Reset end here, which keeps the counts from going below
    // 0.
    if (it == singularSounds_.end() || it->second <= 0) {
        return;
    }
    if (--it->second == 0 && library().isGroupPlaying(group)) {
        library().fadeGroup(group, 0.0f, fadeOut ? FADE_TIME : 0.0f);
    }
}

void AudioManager::PlayRandomClip() {
    if (!isSoundEnabled_) {
        return;
    }
    ScheduleRandomClip(kRandomClipInterval);
    const GameController* run = GameController::Instance();
    fire(run != nullptr && run->gameMode() == GameMode::Arcade ? eventPlayArcadeRandomClip
                                                               : eventPlayRandomClip);
}

void AudioManager::ScheduleRandomClip(double delay) {
    // Never while the sound is off: the clip would play the moment the sound came back.
    if (!isSoundEnabled_) {
        return;
    }
    playRandomClipTime_ =
        engine::Time::time() + delay + engine::Random::game().range(kRandomClipMin, kRandomClipMax);
}

void AudioManager::Reset() {
    // The loops' users are forgotten, so nothing would release them: they fade out now (a switch back
    // on within the second, or a laser shining at the game over, would otherwise hum on for ever).
    engine::Audio& audio = library();
    // Must run before the map is cleared, because the group names come from it. It talks to the
    // library directly, so it works after SetSoundState has already turned the switch off.
    for (const auto& [group, users] : singularSounds_) {
        if (users > 0 && audio.isGroupPlaying(group)) {
            audio.fadeGroup(group, 0.0f, FADE_TIME);
        }
    }
    singularSounds_.clear();
    // The aux sets and lastDashInsideSegments_ need no clearing here: UpdateActiveObstacles leaves
    // them empty.
    activeSegments_.clear();
    activeObstacles_.clear();
    dashInsideSegments_.clear();
    delayedSegments_.clear();
    outsideRangeObstacles_.clear();
    containerSegments_.clear();
    lastDashObstacles_.clear();
    playRandomClipTime_ = -1.0;
    hasPlayedQuorvel_ = false;
}

/* BUS */

void AudioManager::onCollisionSparks(ScreenSide) {
    // Fired directly and not through OnPlayerHit, so a director that overrides that hook does not
    // see sparks. The shield listener below works the same way.
    fire(eventOnPlayerHit);
}

void AudioManager::onShield(bool on) {
    fire(on ? eventOnPlayerShieldOn : eventOnPlayerShieldOff);
}

void AudioManager::onDashEnded() {
    if (hasPlayedQuorvel_) {
        OnPlayerQuorvelEnded();
    }
}

void AudioManager::onChainDashStarted(DashPositionBase*) {
    play(soundGroupOnPlayerChainDash);
}

void AudioManager::onDashPositionPassed(DashPositionBase* passed, DashPositionBase* next) {
    // With the sound off the sets are not followed; after a switch-on they fill again from the
    // next position passed. Without a next position there is no height to measure against, so the
    // sets stay as they were.
    if (isSoundEnabled_ && passed != nullptr && next != nullptr) {
        UpdateActiveObstacles(passed, next);
    }
}

/* GATING */

bool AudioManager::isUsable(ObstacleBase* obstacle) {
    // The order matters: the obstacle is checked before it is asked for its direct segment, which
    // must be alive as well.
    return obstacle != nullptr && engine::WeakComponent<ObstacleBase>(obstacle).get() != nullptr &&
           engine::WeakComponent<SegmentBase>(obstacle->GetDirectSegment()).get() != nullptr;
}

bool AudioManager::isInRange(ObstacleBase* obstacle, const DashPositionBase* next) {
    if (!isUsable(obstacle)) {
        return false;
    }
    SegmentBase* segment = obstacle->GetDirectSegment();
    // Obstacles of a top-level segment, and those of a segment the ship can dash inside, count at
    // once whatever their height.
    if (compositeOf(obstacle) == nullptr || segment->IsPlayerAbleToDashInsideObstacles()) {
        return true;
    }
    // Inside a composite the sub-segments slide in late: an obstacle counts once it is below the next
    // dash position (measured where the segment will rest).
    const float slide = segment->transform().position().y - segment->SegmentPosition.y;
    return obstacle->transform().position().y < next->Position.y + kInRangeMargin + slide;
}

// Expects an obstacle that passed isInRange, since the segment is used unchecked. It works on the
// sets UpdateActiveObstacles is building, so it belongs between that method's resets and its final
// swaps.
void AudioManager::activate(ObstacleBase* obstacle, const DashPositionBase* next) {
    SegmentBase* segment = obstacle->GetDirectSegment();
    activeObstacles_.emplace_back(obstacle);
    lastDashObstacles_.insert(obstacle);
    auxActiveSegments_.insert(segment);
    // activeSegments_ still holds the previous pass's segments here, so this finds the ones that
    // have just become active.
    if (!activeSegments_.contains(segment)) {
        auxNewActiveSegments_.insert(segment);
    }
    // The mark keeps the segment's obstacles through one more pass. A segment marked in the
    // previous pass is not marked again in this one, and none is marked when the next position is
    // its last.
    if (segment->IsPlayerAbleToDashInsideObstacles() && !lastDashInsideSegments_.contains(segment) &&
        !next->IsLastDashPositionForSegment) {
        dashInsideSegments_.insert(segment);
    }
}

// Runs in a fixed order: drop old obstacles, seed the new sets, activate waiting and then new
// obstacles, start ambients, stop those left behind, and swap the sets last, because the
// comparisons need both old and new.
void AudioManager::UpdateActiveObstacles(DashPositionBase* passed, DashPositionBase* next) {
    // Only obstacles of a segment the ship dashes inside stay active through the next position.
    if (dashInsideSegments_.empty()) {
        activeObstacles_.clear();
    } else {
        // Goes backwards so that an erase does not shift entries still to be visited. Survivors
        // are alive, belong to a marked segment and were activated in the previous pass.
        for (std::size_t i = activeObstacles_.size(); i-- > 0;) {
            ObstacleBase* obstacle = activeObstacles_[i].get();
            if (obstacle == nullptr || !dashInsideSegments_.contains(obstacle->GetDirectSegment()) ||
                !lastDashObstacles_.contains(obstacle)) {
                activeObstacles_.erase(activeObstacles_.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }
    // The segments dashed inside so far are this dash's active ones; the next dash collects its own.
    auxActiveSegments_ = dashInsideSegments_;
    lastDashObstacles_.clear();
    // The marks move to the "last" set, where activate looks them up. This has to follow the
    // filter and the seeding above, which still read them from dashInsideSegments_.
    dashInsideSegments_.swap(lastDashInsideSegments_);
    dashInsideSegments_.clear();
    // Obstacles waiting for the range.
    for (std::size_t i = outsideRangeObstacles_.size(); i-- > 0;) {
        ObstacleBase* obstacle = outsideRangeObstacles_[i].get();
        // Stays valid across activate, which does not touch this list.
        const auto at = outsideRangeObstacles_.begin() + static_cast<std::ptrdiff_t>(i);
        if (obstacle != nullptr && isInRange(obstacle, next)) {
            activate(obstacle, next);
            outsideRangeObstacles_.erase(at);
        } else if (!isUsable(obstacle)) {
            outsideRangeObstacles_.erase(at);
        }
    }
    // The obstacles after the passed position.
    std::vector<std::pair<SegmentBase*, SegmentBase*>> compositeOfNew;
    for (int i = 0; i < passed->GetObstaclesAfterDashPositionCount(); ++i) {
        ObstacleBase* obstacle = passed->GetObstacleAfterDashPositionAtIndex(i);
        if (!isUsable(obstacle)) {
            continue;
        }
        if (SegmentBase* composite = compositeOf(obstacle)) {
            // Noted even when the obstacle turns out to be out of range, so a composite's global
            // sound events can come on before its obstacles may sound.
            auxContainerSegments_.insert(composite);
            compositeOfNew.emplace_back(obstacle->GetDirectSegment(), composite);
        }
        if (isInRange(obstacle, next)) {
            activate(obstacle, next);
        } else {
            outsideRangeObstacles_.emplace_back(obstacle);
        }
    }
    // Newly active segments start their ambients, or wait for the ship to enter them.
    for (SegmentBase* segment : auxNewActiveSegments_.live()) {
        SegmentBase* composite = nullptr;
        for (const auto& [sub, parent] : compositeOfNew) {
            if (sub == segment) {
                composite = parent;
            }
        }
        // A segment that does not wait for the ship plays at once, and so does one whose composite
        // has already announced the ship's entry. Otherwise
        // OnSegmentNotifiedObstaclesPlayerHasEntered starts it later.
        if (!segment->StartHoleWidthModificationWhenPlayerEntersSegment() ||
            (composite != nullptr && composite->HasNotifiedObstaclesPlayerEnteredSegment())) {
            segment->PlayAmbientSounds();
        } else {
            delayedSegments_.insert(segment);
        }
    }
    // Segments left behind stop theirs.
    for (SegmentBase* segment : activeSegments_.live()) {
        if (auxActiveSegments_.contains(segment)) {
            continue;
        }
        // A segment still waiting never started its ambients, so a stop would have no start to
        // match; it is just taken off the waiting list.
        if (delayedSegments_.contains(segment)) {
            delayedSegments_.erase(segment);
        } else {
            segment->StopAmbientSounds();
        }
    }
    // The new set is the active one.
    activeSegments_.swap(auxActiveSegments_);
    auxActiveSegments_.clear();
    auxNewActiveSegments_.clear();
    // Composite segments switch their global sound events as the ship enters and leaves them.
    for (SegmentBase* composite : auxContainerSegments_.live()) {
        if (!containerSegments_.contains(composite)) {
            composite->EnableGlobalSoundEvents();
        }
    }
    for (SegmentBase* composite : containerSegments_.live()) {
        if (!auxContainerSegments_.contains(composite)) {
            composite->DisableGlobalSoundEvents();
        }
    }
    containerSegments_.swap(auxContainerSegments_);
    auxContainerSegments_.clear();
    // Leaves the set empty for the next pass; a mark kept here would stop activate from marking
    // that segment again.
    lastDashInsideSegments_.clear();
}

}  // namespace game
