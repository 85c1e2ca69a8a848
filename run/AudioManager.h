#pragma once
// AudioManager: the audio director of the main game. Completed by the audio issue (sound groups, loops and
// their reference counts, mixer states, the obstacle sounds). What stands: the sound switch and the run's
// hooks, virtual so runs can be tested against a director that records them.

#include "engine/Component.h"

namespace game {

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
    // The custom sound events named by the director's fields eventOnPlayerShieldOn, eventOnPlayerMultiplier.
    virtual void FireShieldOnEvent() {}
    virtual void FireMultiplierEvent() {}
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
