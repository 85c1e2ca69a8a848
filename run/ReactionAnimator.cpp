/*
 * Carries the parts of a ship's visual reactions that its variants share: the guarded entry
 * points, one spin at a time, the shake's pause and play, and the values sent to the animation
 * controller. A guarded trigger passes its callback to the variant, which can turn the ship
 * through spinTo; from there setSpinDegrees writes each tweened angle to both spinDegrees_ and the
 * transform. The stored angle is therefore the starting point of the next spin, even when the last
 * one was cut short. awake has to run before shaking can work, because it creates the shake tween,
 * and onDestroy ends both tweens.
 */
#include "run/ReactionAnimator.h"

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "run/AnimatorOrientationChanger.h"
#include "run/AudioManager.h"
#include "run/DashCurveRotateReactionAnimator.h"
#include "run/DefaultReactionAnimator.h"
#include "run/EventsController.h"
#include "run/HeavySpacecraftReactionAnimator.h"
#include "run/ObjectOrientationRotator.h"

#include <cmath>

namespace game {

namespace {

// The casts turn pointers to base members into pointers to members of T, so the fields are
// registered as belonging to the concrete variant. The builder passed in is a temporary that lives
// until the end of the full statement, so further fields must be chained in that same statement,
// as registerTypes does for the dash-curve variant.
template <class T>
engine::TypeBuilder<T>& baseFields(engine::TypeBuilder<T>&& builder) {
    using Animator = engine::ComponentRef<engine::Animator>;
    return builder.field("animator", static_cast<Animator T::*>(&ReactionAnimator::animator))
        .field("spinRotationTransform",
               static_cast<engine::ObjectRef T::*>(&ReactionAnimator::spinRotationTransform))
        .field("shakeRotationTransform",
               static_cast<engine::ObjectRef T::*>(&ReactionAnimator::shakeRotationTransform))
        .field("movementRotationTransform",
               static_cast<engine::ObjectRef T::*>(&ReactionAnimator::movementRotationTransform))
        .field("enableCollisionAnimations",
               static_cast<bool T::*>(&ReactionAnimator::enableCollisionAnimations));
}

}  // namespace

void ReactionAnimator::registerTypes(engine::TypeRegistry& types) {
    baseFields(types.component<DefaultReactionAnimator>("DefaultReactionAnimator"));
    baseFields(types.component<HeavySpacecraftReactionAnimator>("HeavySpacecraftReactionAnimator"));
    baseFields(types.component<DashCurveRotateReactionAnimator>("DashCurveRotateReactionAnimator"))
        .field("dashRotationTransform", &DashCurveRotateReactionAnimator::dashRotationTransform)
        .field("degrees", &DashCurveRotateReactionAnimator::degrees)
        .field("allowAnySideIdle", &DashCurveRotateReactionAnimator::allowAnySideIdle)
        .field("timeToIdleFor90", &DashCurveRotateReactionAnimator::timeToIdleFor90)
        .field("rotationProgression", &DashCurveRotateReactionAnimator::rotationProgression)
        .field("randomRotateDirection", &DashCurveRotateReactionAnimator::randomRotateDirection);
    types.component<AnimatorOrientationChanger>("AnimatorOrientationChanger");
    types.component<ObjectOrientationRotator>("ObjectOrientationRotator")
        .field("portraitLocalRotation", &ObjectOrientationRotator::portraitLocalRotation)
        .field("landscapeLocalRotation", &ObjectOrientationRotator::landscapeLocalRotation);
}

/* LIFECYCLE */

void ReactionAnimator::awake() {
    rotationState_ = PlayerRotationState::NoRotation;
    // UpdateScreenSide flips before it returns, so the first side it gives is the opposite of this
    // draw: a value of 0.3 stores Left and the first flip yields Right.
    previousSpinScreenSide_ = engine::Random::game().value() < 0.5f ? ScreenSide::Left : ScreenSide::Right;
    ApplyRotationCoef(previousSpinScreenSide_);
    setSpinDegrees(0.0f);
    // The variant may return no tween, which is why every use of shakeTweener_ tests it first. A
    // tween that exists is paused at once, so the ship stays still until StartShaking.
    shakeTweener_ = CreateShakeTweener();
    if (shakeTweener_) {
        shakeTweener_->pause();
    }
}

void ReactionAnimator::onEnable() {
    EventsController::OnPlayerDashEnded.add(this, &ReactionAnimator::onDashEndedEvent);
}

void ReactionAnimator::onDisable() {
    // Must name the same object and method as the add in onEnable, so that a disabled animator no
    // longer hears dash ends.
    EventsController::OnPlayerDashEnded.remove(this, &ReactionAnimator::onDashEndedEvent);
}

void ReactionAnimator::onDestroy() {
    // The spin tween's setter captures this, so it must not outlive the component. A pending
    // completion callback is dropped here, not called.
    stopSpin();
    if (shakeTweener_) {
        shakeTweener_->kill();
        shakeTweener_.reset();
    }
}

/* GUARDED */

void ReactionAnimator::TriggerFullSpin(Action onSpinComplete) {
    // With collision animations off the callback is discarded without being called, so a caller
    // cannot count on it to continue its own sequence.
    if (enableCollisionAnimations) {
        TriggerFullSpinAbstract(std::move(onSpinComplete));
    }
}

void ReactionAnimator::TriggerDodgeSpin(Action onSpinComplete) {
    if (!enableCollisionAnimations) {
        return;
    }
    // The variant may decline the spin by returning false, and then no sound is played.
    if (TriggerDodgeSpinAbstract(std::move(onSpinComplete))) {
        AudioManager::Get().OnPlayerInLoop();
    }
}

void ReactionAnimator::ReturnFromDodgeSpin() {
    if (enableCollisionAnimations) {
        ReturnFromDodgeSpinAbstract();
    }
}

/* BASE STEPS */

void ReactionAnimator::StartShaking() {
    if (shakeTweener_) {
        shakeTweener_->play();
    }
}

void ReactionAnimator::StopShaking() {
    if (shakeTweener_) {
        shakeTweener_->pause();
    }
    // Pausing alone would leave the transform at whatever angle the shake had reached. The
    // quaternion takes w first, so this is the identity rotation.
    if (engine::Transform* shake = transformOf(shakeRotationTransform)) {
        shake->setLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    }
}

void ReactionAnimator::ApplyStretchAmount(float normalizedAmount, float normalizedDistance) {
    // Values sent before the controller is initialized are dropped, not kept for later.
    if (engine::Animator* controller = animator.get(); controller != nullptr && controller->isInitialized()) {
        controller->setFloat("NormDashingAmount", normalizedAmount);
        controller->setFloat("NormDashingDistance", normalizedDistance);
    }
}

ScreenSide ReactionAnimator::UpdateScreenSide() {
    previousSpinScreenSide_ =
        previousSpinScreenSide_ == ScreenSide::Left ? ScreenSide::Right : ScreenSide::Left;
    ApplyRotationCoef(previousSpinScreenSide_);
    return previousSpinScreenSide_;
}

void ReactionAnimator::ApplyRotationCoef(ScreenSide side) {
    if (engine::Animator* controller = animator.get(); controller != nullptr && controller->isInitialized()) {
        controller->setFloat("cRotation", side == ScreenSide::Left ? 1.0f : -1.0f);
    }
}

float ReactionAnimator::spinHeading() const {
    // std::fmod keeps the sign of its first argument, hence the correction below: 450 gives 90,
    // while -90 stays -90 and becomes 270.
    const float heading = std::fmod(spinDegrees_, 360.0f);
    return heading < 0.0f ? heading + 360.0f : heading;
}

/* SPINS */

void ReactionAnimator::spinTo(float degrees, float seconds, engine::Ease ease, Action onComplete) {
    // A running spin is replaced and its callback is lost. The new one starts from the angle last
    // written, so the ship does not jump.
    stopSpin();
    const float from = spinDegrees_;
    // Here the callback runs before spinTo returns, and no tween is created.
    if (seconds <= 0.0f) {
        setSpinDegrees(degrees);
        if (onComplete) {
            onComplete();
        }
        return;
    }
    engine::TweenPtr tween =
        engine::tween::value(from, degrees, seconds, [this](float value) { setSpinDegrees(value); });
    tween->setEase(ease).setTarget(gameObject());
    // Serves only to recognise this tween in its completion callback, without the callback owning
    // the tween.
    engine::Tween* self = tween.get();
    spinOnComplete_ = std::move(onComplete);
    tween->onComplete([this, self] {
        // A spin that was replaced took its callback with it (a killed tween does not complete).
        if (spinRotationTweener_.get() != self) {
            return;
        }
        // Cleared before the callback runs, so isSpinning() is already false there and a spin
        // started by the callback is not wiped afterwards.
        spinRotationTweener_.reset();
        // Taken out first: the callback may start the next spin.
        const Action done = std::move(spinOnComplete_);
        // A moved-from std::function has an unspecified value, so it is emptied explicitly.
        spinOnComplete_ = nullptr;
        if (done) {
            done();
        }
    });
    spinRotationTweener_ = std::move(tween);
}

void ReactionAnimator::stopSpin() {
    if (spinRotationTweener_) {
        // The handle leaves the member before the kill, so the completion check against
        // spinRotationTweener_ can no longer match this tween. The ship keeps the angle it had
        // reached.
        engine::TweenPtr tween = std::move(spinRotationTweener_);
        spinOnComplete_ = nullptr;
        tween->kill();
    }
}

void ReactionAnimator::setSpinDegrees(float degrees) {
    // Stored even without a spin transform, so the logical angle stays right. The float also keeps
    // whole turns that a rotation cannot show: 370 and 10 degrees look the same.
    spinDegrees_ = degrees;
    if (engine::Transform* spin = transformOf(spinRotationTransform)) {
        spin->setLocalRotation(engine::Transform::fromEulerDegrees(glm::vec3(0.0f, degrees, 0.0f)));
    }
}

engine::Transform* ReactionAnimator::transformOf(const engine::ObjectRef& ref) const {
    engine::GameObject* object = ref.get();
    return object != nullptr ? &object->transform() : nullptr;
}

}  // namespace game
