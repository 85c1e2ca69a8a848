/*
 * Opens and closes a wall's hole on a timer. Init must supply the durations before
 * ActivationInitialization computes the starting state and first wait from them. Activate then
 * starts the routine that flips targetHoleWidth_, and UpdateHoleWidth eases the visible hole
 * towards that target.
 */
#include "world/ClosingStandardObstacle.h"

#include "engine/Time.h"
#include "run/AudioManager.h"
#include "run/InterpolationCurve.h"

#include <algorithm>
#include <cmath>

namespace game {

void ClosingStandardObstacle::Init(float closedDuration, float openDuration) {
    closedDuration_ = closedDuration;
    openDuration_ = openDuration;
    openHoleWidth_ = Gfx().HoleWidth();
}

void ClosingStandardObstacle::ActivationInitialization() {
    StandardObstacle::ActivationInitialization();
    CalculateMovedPatternParameters();
}

void ClosingStandardObstacle::CalculateMovedPatternParameters() {
    const float period = closedDuration_ + openDuration_;
    const float T = obstacleMovementDuration_;
    // Whole periods before arrival don't change the phase. Closed 2, open 1 and a movement of 7
    // leave t = 1: the wall starts closed and opens after 0.5, and later openings at 3.5 and 6.5
    // put the arrival at 7 halfway through an open phase.
    const float t = T > period ? std::fmod(T, period) : T;
    const float h = openDuration_ * 0.5f;
    if (t <= h) {
        toggleOpenClosedAfterTime_ = t + h;
        targetHoleWidth_ = openHoleWidth_;
    } else if (t <= h + closedDuration_) {
        toggleOpenClosedAfterTime_ = t - h;
        targetHoleWidth_ = 0.0f;
        // Set directly, so a wall starting in a closed phase shows no closing transition.
        Gfx().setHoleWidth(0.0f);
    } else {
        toggleOpenClosedAfterTime_ = t - h - closedDuration_;
        targetHoleWidth_ = openHoleWidth_;
    }
    previousTargetHoleWidth_ = targetHoleWidth_;
}

void ClosingStandardObstacle::Activate() {
    StandardObstacle::Activate();
    // One pattern per obstacle: a second activation would run the toggles twice as often.
    if (!toggling_) {
        toggling_ = true;
        startRoutine(ToggleOpenClosedRoutine());
    }
}

engine::Routine ClosingStandardObstacle::ToggleOpenClosedRoutine() {
    // The phase holds however late the activation came.
    toggleOpenClosedAfterTime_ -= static_cast<float>(engine::Time::time() - movementStartTime_);
    while (true) {
        const double toggleTime = engine::Time::time() + toggleOpenClosedAfterTime_;
        // After a late activation the wait can be negative; toggles then run back to back, each
        // adding a duration, until the pattern catches up. That needs positive durations.
        if (toggleOpenClosedAfterTime_ > 0.0f) {
            co_await engine::WaitSeconds{toggleOpenClosedAfterTime_};
        }
        // Lateness is taken off the next phase so it can't accumulate: waking 0.01 late makes a
        // closed phase of 2 wait 1.99.
        const float overshoot = static_cast<float>(engine::Time::time() - toggleTime);
        movementLerpTime_ = 0.0f;
        previousTargetHoleWidth_ = targetHoleWidth_;
        if (targetHoleWidth_ != 0.0f) {
            targetHoleWidth_ = 0.0f;
            toggleOpenClosedAfterTime_ = closedDuration_ - overshoot;
        } else {
            targetHoleWidth_ = openHoleWidth_;
            toggleOpenClosedAfterTime_ = openDuration_ - overshoot;
        }
        AudioManager::Get().PlayObstacleChangeDirection(this);
    }
}

void ClosingStandardObstacle::UpdateHoleWidth(float deltaTime) {
    ObstacleGFXBase& gfx = Gfx();
    if (gfx.HoleWidth() == targetHoleWidth_) {
        return;
    }
    movementLerpTime_ += deltaTime * (1.0f / MOVEMENT_DURATION);
    const float f = std::clamp(props_->ModifyHoleWidthOverTimeCurve
                                   ? props_->ModifyHoleWidthOverTimeCurve->Evaluate(movementLerpTime_, false)
                                   : movementLerpTime_,
                               0.0f, 1.0f);
    // One end is zero, so a factor of 1 lands exactly on the target and the equality test above
    // can stop the easing.
    gfx.setHoleWidth(previousTargetHoleWidth_ + (targetHoleWidth_ - previousTargetHoleWidth_) * f);
}

bool ClosingStandardObstacle::ShakeObstacle(float /*deltaTime*/) {
    // The parts' rest positions belong to the open hole; shaking around them would pull a closed wall
    // apart, so a closing wall does not shake.
    return false;
}

void ClosingStandardObstacle::ResetForReuse() {
    StandardObstacle::ResetForReuse();
    closedDuration_ = 0.0f;
    openDuration_ = 0.0f;
    toggleOpenClosedAfterTime_ = 0.0f;
    openHoleWidth_ = 0.0f;
    targetHoleWidth_ = 0.0f;
    previousTargetHoleWidth_ = 0.0f;
    movementLerpTime_ = 0.0f;
    // Lets the next Activate start a pattern again; the durations cleared above need a new Init
    // first.
    toggling_ = false;
}

}  // namespace game
