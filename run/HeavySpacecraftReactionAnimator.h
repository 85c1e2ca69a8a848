#pragma once
// HeavySpacecraftReactionAnimator: a heavy ship does not spin; it turns a little (25 degrees for a
// scrape, 10 for a dodge) and settles back, and shakes less inside gravity fields.

#include "run/DefaultReactionAnimator.h"

namespace game {

class HeavySpacecraftReactionAnimator : public DefaultReactionAnimator {
public:
    static constexpr float SHAKE_ROTATION_MAX_ANGLE = 10.0f;
    static constexpr int SHAKE_ROTATION_VIBRATO = 7;
    static constexpr float SHAKE_ROTATION_RANDOMNESS = 55.0f;
    static constexpr float DODGE_DEG = 10.0f;
    static constexpr float FULL_CIRCLE_DEG = 25.0f;
    static constexpr float TURN_SECONDS = 0.5f;
    static constexpr float RETURN_SECONDS = 1.0f;

    void TriggerFullSpinAbstract(Action onSpinComplete) override;
    bool TriggerDodgeSpinAbstract(Action onSpinComplete) override;
    void ReturnFromDodgeSpinAbstract() override;

protected:
    engine::TweenPtr CreateShakeTweener() override;

private:
    void turn(float degrees, Action onComplete);
};

}  // namespace game
