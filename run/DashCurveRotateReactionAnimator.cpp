/*
 * Turns a transform about y, keeping the angle in dashHeading_ so that each dash and each return
 * starts from where the last one left it. ApplyStretchAmount records the distance and the starting
 * heading, and lateUpdate turns from there by the curve. OnDashEnded marks the dash as over and
 * starts a tween back to rest, which the next dash kills.
 */
#include "run/DashCurveRotateReactionAnimator.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

constexpr float kNear = 1e-3f;

// fmod keeps the sign, so -90 gives -90 and is lifted to 270.
float wrap360(float degrees) {
    const float w = std::fmod(degrees, 360.0f);
    return w < 0.0f ? w + 360.0f : w;
}

}  // namespace

void DashCurveRotateReactionAnimator::ApplyRotationCoef(ScreenSide side) {
    DefaultReactionAnimator::ApplyRotationCoef(side);
    if (randomRotateDirection) {
        rotateCoef_ = side == ScreenSide::Left ? -1 : 1;
    }
}

void DashCurveRotateReactionAnimator::ApplyStretchAmount(float normalizedAmount, float normalizedDistance) {
    DefaultReactionAnimator::ApplyStretchAmount(normalizedAmount, normalizedDistance);
    // A dash is new after the idle mark of -1, or when the distance runs backwards: 0.8 followed
    // by 0.1 starts one even if no end was reported.
    const bool newDash = normalizedAmount > 0.0f &&
                         (normalizedAnimationTime_ < 0.0f || normalizedDistance < normalizedAnimationTime_);
    if (newDash) {
        stopReturn();
        initialDegrees_ = dashHeading_;
    }
    normalizedAnimationTime_ = normalizedDistance;
}

void DashCurveRotateReactionAnimator::lateUpdate() {
    if (normalizedAnimationTime_ > 0.0f) {
        const float progress =
            rotationProgression.empty()
                ? std::clamp(normalizedAnimationTime_, 0.0f, 1.0f)
                : rotationProgression.evaluate(std::clamp(normalizedAnimationTime_, 0.0f, 1.0f));
        // Computed from the starting heading and not added up per frame, so frame rate leaves no
        // drift. From 0, with 90 degrees, coefficient -1 and progress 0.5, the heading is -45.
        setDashHeading(initialDegrees_ + static_cast<float>(rotateCoef_) * degrees * progress);
    }
}

void DashCurveRotateReactionAnimator::OnDashEnded() {
    DefaultReactionAnimator::OnDashEnded();
    // Cleared before the return starts, or lateUpdate would overwrite the tween's heading.
    normalizedAnimationTime_ = -1.0f;
    ReturnToIdle();
    UpdateScreenSide();
}

void DashCurveRotateReactionAnimator::OnPlayerDeath() {
    rotateCoef_ = -rotateCoef_;
}

void DashCurveRotateReactionAnimator::onDestroy() {
    // The tween's callbacks capture this, so it must not outlive the component.
    stopReturn();
    DefaultReactionAnimator::onDestroy();
}

void DashCurveRotateReactionAnimator::ReturnToIdle() {
    stopReturn();
    if (randomRotateDirection) {
        FastReturnToIdle();
    } else {
        KeepDirectionReturnToIdle();
    }
}

void DashCurveRotateReactionAnimator::FastReturnToIdle() {
    // For a negative heading h mirrors the wrapped one, but the distance to rest is equal: -90
    // gives h 90, wraps to 270 and turns to 360 in 0.5 s at the default time.
    const float h = std::abs(std::fmod(dashHeading_, 360.0f));
    // The short way from the heading as it reads in [0, 360).
    setDashHeading(wrap360(dashHeading_));
    if (allowAnySideIdle && h > 90.0f && h < 270.0f) {
        turnTo(180.0f, std::abs(h - 180.0f) * timeToIdleFor90 / 90.0f);
        return;
    }
    const float target = dashHeading_ > 180.0f ? 360.0f : 0.0f;
    turnTo(target, (h > 180.0f ? 360.0f - h : h) * timeToIdleFor90 / 90.0f);
}

void DashCurveRotateReactionAnimator::KeepDirectionReturnToIdle() {
    const float b = wrap360(dashHeading_);
    if (b < kNear || b > 360.0f - kNear || (allowAnySideIdle && std::abs(b - 180.0f) < kNear)) {
        return;
    }
    float c = 0.0f;
    if (allowAnySideIdle && ((b < 180.0f && rotateCoef_ > 0) || (b > 180.0f && rotateCoef_ < 0))) {
        c = 180.0f - b;
    } else {
        // At 90 with coefficient 1, this turns 270 on to 360; with -1 it turns back 90 to 0. If
        // either side may be rest, coefficient 1 stops at 180 instead.
        c = (rotateCoef_ >= 1 ? 360.0f : 0.0f) - b;
    }
    setDashHeading(b);
    turnTo(b + c, std::abs(c) * timeToIdleFor90 / 90.0f);
}

void DashCurveRotateReactionAnimator::turnTo(float heading, float seconds) {
    stopReturn();
    if (seconds <= 0.0f) {
        setDashHeading(heading);
        return;
    }
    engine::TweenPtr tween =
        engine::tween::value(dashHeading_, heading, seconds, [this](float value) { setDashHeading(value); });
    tween->setEase(engine::Ease::OutSine).setTarget(gameObject());
    engine::Tween* self = tween.get();
    tween->onComplete([this, self] {
        // Clears the handle only if it still holds this tween, so a newer one is not dropped.
        if (rotationTweener_.get() == self) {
            rotationTweener_.reset();
        }
    });
    rotationTweener_ = std::move(tween);
}

void DashCurveRotateReactionAnimator::setDashHeading(float heading) {
    dashHeading_ = heading;
    if (engine::GameObject* object = dashRotationTransform.get()) {
        object->transform().setEulerAngles(glm::vec3(0.0f, heading, 0.0f));
    }
}

void DashCurveRotateReactionAnimator::stopReturn() {
    if (rotationTweener_) {
        // The member is emptied before the kill, so a callback made during it finds no stored
        // tween.
        engine::TweenPtr tween = std::move(rotationTweener_);
        tween->kill();
    }
}

}  // namespace game
