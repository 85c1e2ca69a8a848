#pragma once
// AudioManager: the audio director of the gameplay scene. Every sound of the main game goes through it:
// it switches the sound on and off with mixer snapshots (a stop of every sound follows a switch-off by
// SOUND_CONTROL_FADE_TIME), fires the named custom sound events and plays the named sound groups of the
// engine's sound bank, schedules a random ambient clip, keeps looping groups alive with reference counts
// and fades, and decides which obstacles may make their action sounds and which segments' ambient loops
// run by following the ship from dash position to dash position.
//
// Every name is a content field; the code only chooses which one to use and when. The director starts
// silent: the sound comes on only through SetSoundState. Times (the random clip, the pending stop) are
// scaled game time, so both wait while the game is paused. The hooks are virtual so that runs can be
// tested against a director that records them. Main thread only.
//
// Beyond the run's named hooks the director plays a chained dash's own sound (OnPlayerChainDashStarted),
// and gives the game-over screen its music: GAME_OVER_MUSIC_DELAY (unscaled) after the game state turns to
// GameOver, when the death's sting and the run's music fading out have had their time, it fires
// eventOnGameOverMusic; the next run's music replaces it. Sound switched on during the game-over screen
// starts that music too, not the run's.
//
// Music per mode: the events eventOnGameplay and eventSoundOnMenu have a variant per mode in the bank
// ("<event>Arcade", "<event>Challenge"); in an arcade or challenge run the variant is fired when the bank
// has it.

#include "engine/Component.h"
#include "engine/WeakHandle.h"
#include "run/GameState.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace engine {
class Audio;
class TypeRegistry;
}  // namespace engine

namespace game {

class DashPositionBase;
class ObstacleBase;
class SegmentBase;

// A small set of scene components held weakly, in the order they were added: a member that was destroyed
// drops out (it is neither found nor visited), and a new component at a freed address is not mistaken for
// it.
template <class T>
class WeakSet {
public:
    [[nodiscard]] bool contains(T* item) const {
        const engine::WeakComponent<T> key(item);
        return item != nullptr && std::find(items_.begin(), items_.end(), key) != items_.end();
    }
    void insert(T* item) {
        if (item != nullptr && !contains(item)) {
            items_.emplace_back(item);
        }
    }
    void erase(T* item) {
        const engine::WeakComponent<T> key(item);
        items_.erase(std::remove(items_.begin(), items_.end(), key), items_.end());
    }
    void clear() { items_.clear(); }
    [[nodiscard]] bool empty() const { return live().empty(); }
    // The members still alive.
    [[nodiscard]] std::vector<T*> live() const {
        std::vector<T*> out;
        for (const engine::WeakComponent<T>& item : items_) {
            if (T* alive = item.get()) {
                out.push_back(alive);
            }
        }
        return out;
    }
    void swap(WeakSet& other) noexcept { items_.swap(other.items_); }

private:
    std::vector<engine::WeakComponent<T>> items_;
};

class AudioManager : public engine::Component {
public:
    static constexpr float FADE_IN_VOLUME = 1.0f;
    static constexpr float FADE_TIME = 2.0f;
    static constexpr float SOUND_CONTROL_FADE_TIME = 1.0f;
    static constexpr float GAME_OVER_MUSIC_DELAY = 2.0f;

    static AudioManager* Instance() { return instance_; }
    // The audio director, or a silent one while there is none (its sound never comes on), so that the game
    // plays its sounds without asking.
    static AudioManager& Get();

    /* NAMES (content) */
    std::string snapshotSoundOn = "SoundOn";
    std::string snapshotSoundOff = "SoundOff";
    std::string snapshotSoundPauseMenu = "PauseMenu";
    std::string eventOnInitialGameStart = "OnInitialGameStart";
    std::string eventOnGameOver = "OnGameOver";
    std::string eventOnGameplay = "OnGameplay";
    std::string eventOnPlayerDash = "OnPlayerDash";
    std::string eventOnPlayerHit = "OnPlayerHit";
    std::string eventOnPlayerLoop = "OnPlayerLoop";
    std::string eventOnPlayerInGravity = "OnPlayerInGravity";
    std::string eventOnPlayerQuorvel = "OnPlayerQuorvel";
    std::string eventOnPlayerQuorvelEnd = "OnPlayerQuorvelEnd";
    std::string eventOnPlayerMegaJump = "OnPlayerMegaJump";
    std::string eventOnPlayerShieldOn = "OnPlayerShieldOn";
    std::string eventOnPlayerShieldOff = "OnPlayerShieldOff";
    std::string eventOnPlayerRevive = "OnPlayerRevive";
    std::string soundGroupOrbFieldAmbient = "OrbFieldAmbient";
    std::string soundGroupOnOrbCollected = "OrbCollected";
    std::string soundGroupOnOrbAbsorbed = "OrbAbsorbed";
    std::string eventOnSprintAlarmOn = "OnSprintAlarmOn";
    std::string eventOnSprintAlarmOff = "OnSprintAlarmOff";
    std::string soundGroupSprintAlarm = "SprintAlarm";
    std::string eventPlayRandomClip = "PlayRandomClip";
    std::string soundGroupObsChangeDirection = "ObstacleChangeDirection";
    std::string soundGroupObsChangeRotation = "ObstacleChangeRotation";
    std::string soundGroupObsClosing = "ObstacleClosing";
    std::string soundGroupObsLaserStart = "LaserStart";
    std::string soundGroupObsRotation = "ObstacleRotation";
    std::string soundGroupObsLaserActive01 = "LaserActive";
    std::string eventOnPlayerMultiplier = "OnPlayerMultiplier";
    std::string eventSoundOnInit = "SoundOnInit";
    std::string eventSoundOnMenu = "SoundOnMenu";
    std::string soundGroupUIClick = "UIClick";
    std::string soundGroupUIClickFalse = "UIClickFalse";
    std::string eventPlayArcadeRandomClip = "PlayArcadeRandomClip";
    // Played over the dash sound at each chained dash (its variations climb step by step).
    std::string soundGroupOnPlayerChainDash = "ChainDash";
    // The game-over screen's music.
    std::string eventOnGameOverMusic = "OnGameOverMusic";

    /* SOUND CONTROL */
    // Each answers the seconds a caller may wait for the transition (0 when nothing changed).
    virtual float SetSoundState(bool isEnabled, bool force);
    float SetSoundOnEnterPauseMenu();
    float SetSoundOnExitPauseMenu(bool soundEnabled);
    [[nodiscard]] bool isSoundEnabled() const { return isSoundEnabled_; }
    [[nodiscard]] bool isOnPause() const { return isOnPause_; }

    /* THE RUN AND THE SHIP */
    virtual void OnInitialGameStart(bool scheduleRandomClip);
    virtual void OnEnterGameplay();
    virtual void OnGameOver();
    virtual void OnPlayerDash();
    virtual void OnPlayerQuorvel();
    virtual void OnPlayerQuorvelEnded();
    virtual void OnPlayerHit();
    virtual void OnPlayerInLoop();
    virtual void OnPlayerInGravity();
    virtual void OnPlayerMegaJump();
    virtual void OnPlayerShieldOn();
    virtual void OnPlayerShieldOff();
    virtual void OnPlayerMultiplier();
    virtual void OnPlayerRevive();
    virtual void OnOrbCollected();
    virtual void OnOrbAbsorbed();

    /* SEGMENTS AND OBSTACLES */
    virtual void ActivateSprintAlarm();
    virtual void DeactivateSprintAlarm();
    // The sprint alarm, once, when sound is on (the background's sprint flashing sounds it every loop).
    virtual void PlaySprintAlarm();
    // A segment's loops: its obstacles' ambient (by the visual's sound name), its rotation action sound,
    // and the orb-field ambient of the collect segment the ship is in. Reference counted.
    virtual void PlayObstacleOrbFieldAmbient();
    virtual void StopObstacleOrbFieldAmbient();
    virtual void PlayObstacleAmbient(const std::string& sound);
    virtual void StopObstacleAmbient(const std::string& sound);
    virtual void PlaySegmentActionRotation();
    virtual void StopSegmentActionRotation();
    // Obstacle sounds, each only when CanPlayActionSound allows the obstacle: a bounce at a movement or
    // shake limit (and a closing wall's toggle), a bounce of its rotation, the end of its hole's shrinking.
    virtual void PlayObstacleChangeDirection(ObstacleBase* obstacle);
    virtual void PlayObstacleChangeRotation(ObstacleBase* obstacle);
    virtual void PlayObstacleClosing(ObstacleBase* obstacle);
    // A laser's charge-up (once per switch-on); its beam's loop: Play adds the laser as a user of the one
    // looping sound and answers whether it may sound (false: nothing to stop later), Stop removes it.
    virtual void PlayObstacleLaserStart(ObstacleBase* obstacle);
    virtual bool PlayObstacleLaser(ObstacleBase* obstacle);
    virtual void StopObstacleLaser(ObstacleBase* obstacle);
    // The ship entered a segment whose ambient sounds wait for it.
    virtual void OnSegmentNotifiedObstaclesPlayerHasEntered(SegmentBase* segment);
    [[nodiscard]] bool CanPlayActionSound(ObstacleBase* obstacle);

    /* BUTTONS */
    virtual void PlayUIClick();
    virtual void PlayUIClickFalse();

    /* STATE (read by tests and the debug view) */
    // The users of a looping group (0 for one never started).
    [[nodiscard]] int loopUsers(const std::string& group) const;
    [[nodiscard]] double randomClipTime() const { return playRandomClipTime_; }
    // The unscaled time at which the game-over music starts (-1 when none is due).
    [[nodiscard]] double gameOverMusicTime() const { return gameOverMusicTime_; }
    [[nodiscard]] bool isSegmentActive(SegmentBase* segment) const;
    [[nodiscard]] bool isObstacleActive(ObstacleBase* obstacle) const;

    // Content: "AudioManager" with every name above.
    static void registerType(engine::TypeRegistry& types);

    void awake() override;
    void onEnable() override;
    void update() override;
    void onDisable() override;
    void onDestroy() override;

protected:
    // The sound library it plays through (its engine's).
    [[nodiscard]] engine::Audio& library() const;

private:
    void fire(const std::string& event);
    void play(const std::string& group);
    [[nodiscard]] std::string modeEvent(const std::string& event) const;
    void PlaySingularSound(const std::string& group, bool fadeIn);
    void StopSingularSound(const std::string& group, bool fadeOut);
    void PlayRandomClip();
    void ScheduleRandomClip(double delay);
    void ResumeLoops();
    void Reset();

    // Listeners of the bus.
    void onDashPositionPassed(DashPositionBase* passed, DashPositionBase* next);
    void onCollisionSparks(ScreenSide side);
    void onShield(bool on);
    void onDashEnded();
    void onChainDashStarted(DashPositionBase* target);
    void onGameStateUpdated(GameState previous, GameState state);

    // The obstacle gating.
    [[nodiscard]] static bool isUsable(ObstacleBase* obstacle);
    [[nodiscard]] static bool isInRange(ObstacleBase* obstacle, const DashPositionBase* next);
    void activate(ObstacleBase* obstacle, const DashPositionBase* next);
    void UpdateActiveObstacles(DashPositionBase* passed, DashPositionBase* next);

    static inline AudioManager* instance_ = nullptr;

    std::map<std::string, int, std::less<>> singularSounds_;
    double playRandomClipTime_ = -1.0;
    double stopEverythingTime_ = -1.0;
    double gameOverMusicTime_ = -1.0;
    bool isSoundEnabled_ = false;
    bool isOnPause_ = false;
    bool hasPlayedQuorvel_ = false;
    bool silent_ = false;

    WeakSet<SegmentBase> activeSegments_;
    WeakSet<SegmentBase> auxActiveSegments_;
    WeakSet<SegmentBase> auxNewActiveSegments_;
    std::vector<engine::WeakComponent<ObstacleBase>> activeObstacles_;
    WeakSet<SegmentBase> dashInsideSegments_;
    WeakSet<SegmentBase> lastDashInsideSegments_;
    WeakSet<ObstacleBase> lastDashObstacles_;
    WeakSet<SegmentBase> delayedSegments_;
    std::vector<engine::WeakComponent<ObstacleBase>> outsideRangeObstacles_;
    WeakSet<SegmentBase> containerSegments_;
    WeakSet<SegmentBase> auxContainerSegments_;
};

}  // namespace game
