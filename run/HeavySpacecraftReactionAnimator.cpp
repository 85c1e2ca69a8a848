/*
 * Full spins and dodges become small turns to a fixed angle, positive for the left side and
 * negative for the other. The rotation state decides what may start: a full spin may replace a
 * dodge, while a dodge needs a ship at rest.
 */
#include "run/HeavySpacecraftReactionAnimator.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace game {

engine::TweenPtr HeavySpacecraftReactionAnimator::CreateShakeTweener() {
    return shakeRotationTweener(SHAKE_ROTATION_MAX_ANGLE, SHAKE_ROTATION_VIBRATO, SHAKE_ROTATION_RANDOMNESS);
}

void HeavySpacecraftReactionAnimator::turn(float degrees, Action onComplete) {
    const ScreenSide side = UpdateScreenSide();
    stopSpin();
    // The heading is made signed so the turn takes the short way: 350 becomes -10, and a return to
    // 0 covers 10 degrees instead of 350.
    setSpinDegrees(spinHeading() > 180.0f ? spinHeading() - 360.0f : spinHeading());
    spinTo(side == ScreenSide::Left ? degrees : -degrees, TURN_SECONDS, engine::Ease::OutBack,
           std::move(onComplete));
}

void HeavySpacecraftReactionAnimator::TriggerFullSpinAbstract(Action onSpinComplete) {
    if (rotationState_ != PlayerRotationState::NoRotation &&
        rotationState_ != PlayerRotationState::DodgeSpin) {
        return;
    }
    rotationState_ = PlayerRotationState::FullSpin;
    turn(FULL_CIRCLE_DEG, std::move(onSpinComplete));
}

bool HeavySpacecraftReactionAnimator::TriggerDodgeSpinAbstract(Action onSpinComplete) {
    if (rotationState_ != PlayerRotationState::NoRotation) {
        return false;
    }
    rotationState_ = PlayerRotationState::DodgeSpin;
    turn(DODGE_DEG, std::move(onSpinComplete));
    return true;
}

void HeavySpacecraftReactionAnimator::ReturnFromDodgeSpinAbstract() {
    // The state is released before the return turn has ended, so a new dodge may interrupt it.
    rotationState_ = PlayerRotationState::NoRotation;
    stopSpin();
    setSpinDegrees(spinHeading() > 180.0f ? spinHeading() - 360.0f : spinHeading());
    spinTo(0.0f, RETURN_SECONDS, engine::Ease::OutBack, {});
}

}  // namespace game
