/*
 * Turns the ship for full spins and dodges and tilts it against sideways motion. Spins share one
 * path: the trigger checks rotationState_, updates the screen side, stops the running spin and
 * calls spinAtSpeed, which turns an angle and a speed into a timed tween. The state outlasts the
 * tween, so OnDashEnded can tell a finished spin that still needs turning back. The tilt uses its
 * own transform and does not touch that state.
 */
#include "run/DefaultReactionAnimator.h"

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace game {

engine::TweenPtr DefaultReactionAnimator::CreateShakeTweener() {
    return shakeRotationTweener(SHAKE_ROTATION_MAX_ANGLE, SHAKE_ROTATION_VIBRATO, SHAKE_ROTATION_RANDOMNESS);
}

engine::TweenPtr DefaultReactionAnimator::shakeRotationTweener(float maxAngle, int vibrato,
                                                               float randomness) {
    engine::Transform* shake = transformOf(shakeRotationTransform);
    if (shake == nullptr) {
        return {};
    }
    engine::TweenPtr tween = engine::tween::shakeRotation(
        *shake, SHAKE_ROTATION_DURATION, glm::vec3(0.0f, maxAngle, 0.0f), vibrato, randomness, false);
    tween->setLoops(-1).setTarget(gameObject());
    return tween;
}

float DefaultReactionAnimator::FullSpinTarget(ScreenSide side, float heading) {
    // From 45 the target is 1080, a turn of 1035 degrees; from 100 it is 1440, a turn of 1340. On
    // either side the turn stays between 990 and 1350 degrees.
    if (side == ScreenSide::Left) {
        return heading >= 90.0f ? FULL_SPIN_DEGREES + 360.0f : FULL_SPIN_DEGREES;
    }
    // Mirrored: a heading already turned the other way (270..360) shortens the spin by a turn, and it
    // still goes right (a target of +720 would spin the ship left).
    return heading >= 270.0f ? -FULL_SPIN_DEGREES + 360.0f : -FULL_SPIN_DEGREES;
}

void DefaultReactionAnimator::spinAtSpeed(float target, float degreesPerSecond, bool shortestWay,
                                          Action onComplete) {
    const float heading = spinHeading();
    setSpinDegrees(heading);
    if (shortestWay) {
        // From 350 to 0 the remainder is -350, which becomes +10, so the target is 360 and the
        // ship does not unwind almost a full turn.
        float delta = std::fmod(target - heading, 360.0f);
        if (delta > 180.0f) {
            delta -= 360.0f;
        } else if (delta < -180.0f) {
            delta += 360.0f;
        }
        target = heading + delta;
    }
    // The time follows from the angle: 1080 degrees at 720 per second take 1.5 seconds.
    spinTo(target, std::abs(target - heading) / degreesPerSecond, engine::Ease::OutBack,
           std::move(onComplete));
}

void DefaultReactionAnimator::TriggerFullSpinAbstract(Action onSpinComplete) {
    // A full spin under way is left to finish, and the new callback is dropped without being
    // called.
    if (rotationState_ == PlayerRotationState::FullSpin && isSpinning()) {
        return;
    }
    rotationState_ = PlayerRotationState::FullSpin;
    const ScreenSide side = UpdateScreenSide();
    stopSpin();
    spinAtSpeed(FullSpinTarget(side, spinHeading()), FULL_SPIN_SPEED, false, std::move(onSpinComplete));
}

bool DefaultReactionAnimator::TriggerDodgeSpinAbstract(Action onSpinComplete) {
    // A refused dodge returns false and does not call onSpinComplete.
    if (rotationState_ != PlayerRotationState::NoRotation) {
        return false;
    }
    rotationState_ = PlayerRotationState::DodgeSpin;
    const ScreenSide side = UpdateScreenSide();
    stopSpin();
    spinAtSpeed(static_cast<float>(side) * -DODGE_SPIN_MAX_ANGLE, DODGE_SPIN_SPEED, true,
                std::move(onSpinComplete));
    return true;
}

void DefaultReactionAnimator::ReturnFromDodgeSpinAbstract() {
    // Cleared before the turn back begins, so a new dodge can interrupt it.
    rotationState_ = PlayerRotationState::NoRotation;
    stopSpin();
    spinAtSpeed(0.0f, DODGE_SPIN_RETURN_SPEED, true, {});
}

void DefaultReactionAnimator::OnDashEnded() {
    if (rotationState_ != PlayerRotationState::NoRotation && !isSpinning()) {
        ReturnFromDodgeSpin();
    }
}

void DefaultReactionAnimator::UpdateTilt(glm::vec3 previousPosition) {
    const float dt = engine::Time::smoothDeltaTime();
    engine::Transform* tilt = transformOf(movementRotationTransform);
    if (dt <= 0.0f || tilt == nullptr) {
        return;
    }
    const float dx = transform().position().x - previousPosition.x;
    glm::quat target(1.0f, 0.0f, 0.0f, 0.0f);
    if (dx != 0.0f) {
        // Moving right at 2 units per second gives -30 degrees; at 5 the result of -75 is held to
        // -70.
        const float angle =
            std::clamp(dx / dt * -MOVEMENT_TILT_AMOUNT, -MOVEMENT_TILT_MAX_ANGLE, MOVEMENT_TILT_MAX_ANGLE);
        target = engine::Transform::fromEulerDegrees(glm::vec3(0.0f, angle, 0.0f));
    }
    // Each call closes 7.5% of the remaining angle whatever the frame time, leaving about 46%
    // after ten calls. Without sideways motion this brings the ship back upright.
    tilt->setLocalRotation(glm::slerp(tilt->localRotation(), target, MOVEMENT_TILT_FACTOR));
}

}  // namespace game
