#pragma once
// DefaultReactionAnimator: full spins of three turns and dodge spins of 70 degrees, speed-based with an
// overshoot (out-back); a rotation shake about y inside gravity fields; a tilt against the sideways
// motion that follows it smoothly.

#include "run/ReactionAnimator.h"

namespace game {

class DefaultReactionAnimator : public ReactionAnimator {
public:
    static constexpr float SHAKE_ROTATION_DURATION = 10.0f;
    static constexpr float SHAKE_ROTATION_MAX_ANGLE = 15.0f;
    static constexpr int SHAKE_ROTATION_VIBRATO = 10;
    static constexpr float SHAKE_ROTATION_RANDOMNESS = 90.0f;
    static constexpr float FULL_SPIN_DEGREES = 1080.0f;
    static constexpr float FULL_SPIN_SPEED = 720.0f;
    static constexpr float DODGE_SPIN_MAX_ANGLE = 70.0f;
    static constexpr float DODGE_SPIN_SPEED = 240.0f;
    static constexpr float DODGE_SPIN_RETURN_SPEED = 60.0f;
    static constexpr float MOVEMENT_TILT_AMOUNT = 15.0f;
    static constexpr float MOVEMENT_TILT_MAX_ANGLE = 70.0f;
    static constexpr float MOVEMENT_TILT_FACTOR = 0.075f;

    void TriggerFullSpinAbstract(Action onSpinComplete) override;
    bool TriggerDodgeSpinAbstract(Action onSpinComplete) override;
    void ReturnFromDodgeSpinAbstract() override;
    void UpdateTilt(glm::vec3 previousPosition) override;
    void OnDashEnded() override;

    // The target of a full spin toward side from heading (degrees in [0, 360)).
    [[nodiscard]] static float FullSpinTarget(ScreenSide side, float heading);

protected:
    engine::TweenPtr CreateShakeTweener() override;
    // The endless rotation shake about y of the shake transform (none without one).
    engine::TweenPtr shakeRotationTweener(float maxAngle, int vibrato, float randomness);
    // Turns at degreesPerSecond; shortestWay picks the short way round (else to the exact angle, turns
    // beyond 360 included), from the current heading.
    void spinAtSpeed(float target, float degreesPerSecond, bool shortestWay, Action onComplete);
};

}  // namespace game
