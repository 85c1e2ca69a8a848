#pragma once
// DashCurveRotateReactionAnimator: on top of the default reactions, the ship turns about y along each
// dash by a curve over the dash's distance (degrees over the whole dash, in the direction of rotateCoef)
// and turns back to rest when the dash ends: the short way (to 0, or to 180 when the ship may rest
// facing either way), or on in the direction it turned. A death flips the direction of the next turns.

#include "engine/Curve.h"
#include "run/DefaultReactionAnimator.h"

namespace game {

class DashCurveRotateReactionAnimator : public DefaultReactionAnimator {
public:
    engine::ObjectRef dashRotationTransform;
    float degrees = 90.0f;
    bool allowAnySideIdle = false;
    float timeToIdleFor90 = 0.5f;
    engine::Curve rotationProgression;
    bool randomRotateDirection = true;

    void ApplyRotationCoef(ScreenSide side) override;
    void ApplyStretchAmount(float normalizedAmount, float normalizedDistance) override;
    void OnDashEnded() override;
    void OnPlayerDeath() override;
    void lateUpdate() override;

    [[nodiscard]] int rotateCoef() const { return rotateCoef_; }
    [[nodiscard]] float normalizedAnimationTime() const { return normalizedAnimationTime_; }
    [[nodiscard]] float initialDegrees() const { return initialDegrees_; }
    // The dash transform's heading about y (unbounded while it turns on).
    [[nodiscard]] float dashHeading() const { return dashHeading_; }
    [[nodiscard]] bool isReturning() const { return rotationTweener_ && rotationTweener_->isActive(); }

    void onDestroy() override;

private:
    void ReturnToIdle();
    void FastReturnToIdle();
    void KeepDirectionReturnToIdle();
    void turnTo(float heading, float seconds);
    void setDashHeading(float heading);
    void stopReturn();

    engine::TweenPtr rotationTweener_;
    int rotateCoef_ = 1;
    float normalizedAnimationTime_ = -1.0f;
    float initialDegrees_ = -1.0f;
    float dashHeading_ = 0.0f;
};

}  // namespace game
