#pragma once
// AudioManager: the audio director of the main game. Completed by the audio issue (sound groups, loops and
// their reference counts, mixer states, the obstacle sounds). What stands: the sound switch and the run's
// hooks, virtual so runs can be tested against a director that records them.

#include "engine/Component.h"

#include <string>

namespace game {

class ObstacleBase;
class SegmentBase;

class AudioManager : public engine::Component {
public:
    static AudioManager* Instance() { return instance_; }

    // Returns the seconds the switch needs before the sound is gone (0 here: nothing plays yet).
    virtual float SetSoundState(bool isEnabled, bool isAnimated);
    [[nodiscard]] bool isSoundEnabled() const { return soundEnabled_; }

    virtual void OnInitialGameStart(bool scheduleRandomClip) { (void)scheduleRandomClip; }
    virtual void OnEnterGameplay() {}
    virtual void OnGameOver() {}
    virtual void OnPlayerMegaJump() {}
    // The ship's sound events: a dash, a long-distance dash, entering a gravity state, the revive.
    virtual void OnPlayerDash() {}
    virtual void OnPlayerQuorvel() {}
    virtual void OnPlayerInGravity() {}
    virtual void OnPlayerRevive() {}
    // An orb taken (its flight starts) and an orb absorbed by the ship.
    virtual void OnOrbCollected() {}
    virtual void OnOrbAbsorbed() {}
    // The custom sound events named by the director's fields eventOnPlayerShieldOn, eventOnPlayerMultiplier.
    virtual void FireShieldOnEvent() {}
    virtual void FireMultiplierEvent() {}
    // Obstacle sounds: a bounce at a movement or shake limit (and a closing wall's toggle), a bounce of
    // its rotation, the end of its hole's shrinking; and the ship entering a segment whose ambient sounds
    // wait for it.
    virtual void PlayObstacleChangeDirection(ObstacleBase* obstacle) { (void)obstacle; }
    virtual void PlayObstacleChangeRotation(ObstacleBase* obstacle) { (void)obstacle; }
    virtual void PlayObstacleClosing(ObstacleBase* obstacle) { (void)obstacle; }
    virtual void OnSegmentNotifiedObstaclesPlayerHasEntered(SegmentBase* segment) { (void)segment; }
    // The sprint alarm, once, when sound is on (the background's sprint flashing sounds it every loop).
    virtual void PlaySprintAlarm() {}
    // A segment's loops: its obstacles' ambient (by the visual's sound name), its rotation action sound,
    // and the sprint alarm and orb-field ambient of the segment the ship is in.
    virtual void PlayObstacleAmbient(const std::string& sound) { (void)sound; }
    virtual void StopObstacleAmbient(const std::string& sound) { (void)sound; }
    virtual void PlaySegmentActionRotation() {}
    virtual void StopSegmentActionRotation() {}
    virtual void ActivateSprintAlarm() {}
    virtual void DeactivateSprintAlarm() {}
    virtual void PlayObstacleOrbFieldAmbient() {}
    virtual void StopObstacleOrbFieldAmbient() {}
    // The buttons' click and refusal sounds.
    virtual void PlayUIClick() {}
    virtual void PlayUIClickFalse() {}

    void awake() override { instance_ = this; }
    void onDestroy() override {
        if (instance_ == this) {
            instance_ = nullptr;
        }
    }

private:
    static inline AudioManager* instance_ = nullptr;
    bool soundEnabled_ = true;
};

}  // namespace game
