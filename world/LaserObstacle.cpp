/*
 * Runs a laser through a repeating on/off cycle. Both Init calls come first;
 * ActivationInitialization then finds the beam, measures the hole and sets the starting phase.
 * Activate starts ToggleLaserRoutine, which waits out each phase and then starts a short routine
 * that either charges and grows the beam or shrinks it. ToggleLaser keeps the beam, its collider
 * and the sound loop in step. Lateness is handed from routine to routine and taken off the next
 * wait, so the cycle does not drift.
 */
#include "world/LaserObstacle.h"

#include "engine/GameObject.h"
#include "engine/ParticleSystem.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "run/AudioManager.h"
#include "world/ComponentsInChildren.h"
#include "world/LaserBeam.h"
#include "world/LaserBeamChargeUpSpriteRenderer.h"

#include <glm/common.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace game {

void LaserObstacle::Init(const ObstacleBaseProperties& properties) {
    StandardObstacle::Init(properties);
    // LaserGfx() dereferences this pointer, so it may be called only after this Init and before
    // ResetForReuse clears it.
    laserObstacleGfx_ = &dynamic_cast<LaserObstacleGFX&>(Gfx());
}

void LaserObstacle::Init(float laserActivatedDuration, float laserDeactivatedDuration) {
    // Growing takes the first 0.05 s of the beam's time, so the addition leaves it at full length
    // for the duration asked for: 1 s becomes 1.05 s.
    laserActivatedDuration_ = laserActivatedDuration + LASER_STRETCH_DURATION;
    // The charge-up is taken from the off phase. A rest shorter than the beam's shrink (and the frame that
    // ends it) would find the beam still on at the switch back, and the laser would stay on for good: it
    // rests at least as long as the laser segments' shortest off time leaves.
    laserDeactivatedDuration_ =
        std::max(laserDeactivatedDuration, LASER_CHARGE_UP_DURATION + MIN_REST_DURATION);
}

void LaserObstacle::ActivationInitialization() {
    StandardObstacle::ActivationInitialization();
    InitializeLaserBeams();
}

void LaserObstacle::InitializeLaserBeams() {
    LaserObstacleGFX& gfx = LaserGfx();
    laserBeam_ = gameObject().getComponentInChildren<LaserBeam>(true);
    if (laserBeam_ == nullptr) {
        throw std::invalid_argument("laser obstacle " + gameObject().name() + " has no beam");
    }
    const auto& colliders = gfx.CollidersFromLeftToRight();
    const auto& extents = gfx.ColliderExtentsFromLeftToRight();
    // The inner edges lie one extent from each part's centre, towards the hole: a left part at x
    // -2 with extent 1 gives -1.
    leftStart_ = colliders.at(0)->transform().localPosition() + glm::vec3(extents.at(0).x, 0.0f, 0.0f);
    rightStart_ = colliders.at(1)->transform().localPosition() - glm::vec3(extents.at(1).x, 0.0f, 0.0f);
    laserBeam_->Init(leftStart_, rightStart_);
    laserBeam_->LeftChargeUpParticleSystem()->transform().setLocalPosition(leftStart_);
    laserBeam_->RightChargeUpParticleSystem()->transform().setLocalPosition(rightStart_);
    if (engine::Collider* collider = gfx.LaserCollider()) {
        // Only the width follows the hole; the collider keeps its height.
        collider->setSize({gfx.HoleWidth(), collider->shape().size.y});
    }
    chargeUpSpriteRenderers_.clear();
    componentsInChildren(gameObject(), chargeUpSpriteRenderers_);
    CalculateLaserActivationPatternParameters(obstacleMovementDuration_);
}

// Works back from the ship's arrival to the phase the laser must be in now. It changes both
// durations in place, so it has to run once per timed Init: a second run would move more time from
// off to on.
void LaserObstacle::CalculateLaserActivationPatternParameters(float patternTimeLeft) {
    const float shift = std::min(laserDeactivatedDuration_, LASER_CHARGE_UP_DURATION);
    laserActivatedDuration_ += shift;
    laserDeactivatedDuration_ -= shift;
    const float cycle = laserActivatedDuration_ + laserDeactivatedDuration_;
    float p = patternTimeLeft;
    if (p > cycle) {
        p = std::fmod(p, cycle);
    }
    // Arrival falls half an off phase after a switch-off. With 1.55 s on and 1 s off the cycle is
    // 2.55 s; 3 s to arrival wraps to 0.45, so the laser starts off and switches on after 0.95 s.
    // It then goes off at 2.5 s and on again at 3.5 s, with the ship at 3 s in the middle.
    const float half = laserDeactivatedDuration_ * 0.5f;
    bool startsOn = false;
    if (p <= half) {
        toggleLaserAfterTime_ = p + half;
    } else if (p <= half + laserActivatedDuration_) {
        startsOn = true;
        toggleLaserAfterTime_ = p - half;
    } else {
        toggleLaserAfterTime_ = p - half - laserActivatedDuration_;
    }
    ToggleLaser(startsOn);
}

void LaserObstacle::SetChargeUpSpritesAlpha(float alpha) {
    for (LaserBeamChargeUpSpriteRenderer* charge : chargeUpSpriteRenderers_) {
        if (engine::SpriteRenderer* sprite = charge->SpriteRenderer()) {
            engine::Colour c = sprite->color();
            c.a = alpha;
            sprite->setColor(c);
        }
    }
}

void LaserObstacle::ToggleLaser(bool isEnabled) {
    laserBeam_->ToggleBeamEnabled(isEnabled);
    if (engine::Collider* collider = LaserGfx().LaserCollider()) {
        collider->setEnabled(isEnabled);
    }
    if (isEnabled) {
        SetChargeUpSpritesAlpha(1.0f);
        // The flag records whether the loop was obtained. If not, there is nothing to give back,
        // and the next switch-on asks again.
        if (!hasStartedLaser_) {
            hasStartedLaser_ = AudioManager::Get().PlayObstacleLaser(this);
        }
    } else {
        SetChargeUpSpritesAlpha(MIN_CHARGE_UP_SPRITE_ALPHA);
        releaseLoop();
    }
}

void LaserObstacle::Activate() {
    StandardObstacle::Activate();
    // A loop the beam took at preparation stays this laser's until its beam goes off.
    if (!toggleLaserRoutine_.has_value()) {
        toggleLaserRoutine_ = startRoutine(ToggleLaserRoutine());
    }
}

void LaserObstacle::releaseLoop() {
    if (hasStartedLaser_) {
        AudioManager::Get().StopObstacleLaser(this);
        hasStartedLaser_ = false;
    }
}

// Emptying the handles as well lets a later Activate start the pattern again.
void LaserObstacle::stopSwitching() {
    if (toggleLaserRoutine_.has_value()) {
        stopRoutine(*toggleLaserRoutine_);
        toggleLaserRoutine_.reset();
    }
    if (switchRoutine_.has_value()) {
        stopRoutine(*switchRoutine_);
        switchRoutine_.reset();
    }
}

// The beam and its collider stay as they were; the visual's OnDespawn switches them off.
void LaserObstacle::Deactivate() {
    StandardObstacle::Deactivate();
    // A stopped laser neither charges nor switches on again (its loop would have no owner).
    stopSwitching();
    releaseLoop();
}

engine::Routine LaserObstacle::ToggleLaserRoutine() {
    // The phase holds however late the activation came.
    toggleLaserAfterTime_ -= static_cast<float>(engine::Time::time() - movementStartTime_);
    while (true) {
        const double toggleTime = engine::Time::time() + toggleLaserAfterTime_;
        if (toggleLaserAfterTime_ > 0.0f) {
            co_await engine::WaitSeconds{toggleLaserAfterTime_};
        }
        const float overshoot = std::max(0.0f, static_cast<float>(engine::Time::time() - toggleTime));
        // Only one switch routine may move the beam's ends at a time.
        if (switchRoutine_.has_value()) {
            stopRoutine(*switchRoutine_);
        }
        if (laserBeam_->IsBeamEnabled()) {
            // A switch 0.02 s late before a 1 s off phase waits 0.98 s, so late frames do not add
            // up.
            toggleLaserAfterTime_ = laserDeactivatedDuration_ - overshoot;
            switchRoutine_ = startRoutine(DeactivateLaserRoutine(overshoot));
        } else {
            toggleLaserAfterTime_ = laserActivatedDuration_ - overshoot;
            switchRoutine_ = startRoutine(ActivateLaserRoutine(overshoot));
        }
    }
}

engine::Routine LaserObstacle::ActivateLaserRoutine(float previousTimeOvershot) {
    AudioManager::Get().PlayObstacleLaserStart(this);
    laserBeam_->LeftChargeUpParticleSystem()->play();
    laserBeam_->RightChargeUpParticleSystem()->play();
    const float duration = LASER_CHARGE_UP_DURATION - previousTimeOvershot;
    float passed = 0.0f;
    while (passed < duration) {
        co_await engine::WaitFrame{};
        passed += engine::Time::smoothDeltaTime();
        // The floor holds the sprites at their resting glow for the first quarter of the charge,
        // so they never dip below it. The division is sound because the loop runs only while
        // duration is above zero.
        SetChargeUpSpritesAlpha(std::max(passed / duration, MIN_CHARGE_UP_SPRITE_ALPHA));
    }
    SetChargeUpSpritesAlpha(1.0f);
    // Time beyond the charge shortens the growth: a charge of 0.48 s that ends at 0.49 s leaves
    // 0.04 s of the 0.05 s.
    const float excess = passed - duration;
    ToggleLaser(true);
    laserBeam_->LeftChargeUpParticleSystem()->stop(false);
    laserBeam_->RightChargeUpParticleSystem()->stop(false);
    // The beam grows from both emitters across the hole.
    const float stretch = LASER_STRETCH_DURATION - excess;
    float s = 0.0f;
    while (s < stretch) {
        s += engine::Time::smoothDeltaTime();
        const float t = std::min(s / stretch, 1.0f);
        // The ends move before the wait because the beam has just been shown, and after Init its
        // lines still span the whole hole.
        laserBeam_->UpdateLeftLaserBeamEndLocalPosition(glm::mix(leftStart_, rightStart_, t));
        laserBeam_->UpdateRightLaserBeamEndLocalPosition(glm::mix(rightStart_, leftStart_, t));
        co_await engine::WaitFrame{};
    }
    // Sets the exact ends even when the lateness used up the whole growth and the loop never ran.
    laserBeam_->UpdateLeftLaserBeamEndLocalPosition(rightStart_);
    laserBeam_->UpdateRightLaserBeamEndLocalPosition(leftStart_);
}

engine::Routine LaserObstacle::DeactivateLaserRoutine(float previousTimeOvershot) {
    const float stretch = LASER_STRETCH_DURATION - previousTimeOvershot;
    float s = 0.0f;
    while (s < stretch) {
        s += engine::Time::smoothDeltaTime();
        const float t = std::min(s / stretch, 1.0f);
        laserBeam_->UpdateLeftLaserBeamEndLocalPosition(glm::mix(rightStart_, leftStart_, t));
        laserBeam_->UpdateRightLaserBeamEndLocalPosition(glm::mix(leftStart_, rightStart_, t));
        co_await engine::WaitFrame{};
    }
    laserBeam_->UpdateLeftLaserBeamEndLocalPosition(leftStart_);
    laserBeam_->UpdateRightLaserBeamEndLocalPosition(rightStart_);
    // Comes last so that the collider and the sound loop hold until the beam has shrunk. Until
    // then IsBeamEnabled() stays true.
    ToggleLaser(false);
}

// This only forgets the routines and the loop; stopping them and giving the loop back is the work
// of Deactivate.
void LaserObstacle::ResetForReuse() {
    StandardObstacle::ResetForReuse();
    laserBeam_ = nullptr;
    leftStart_ = glm::vec3(0.0f);
    rightStart_ = glm::vec3(0.0f);
    laserActivatedDuration_ = 0.0f;
    laserDeactivatedDuration_ = 0.0f;
    toggleLaserAfterTime_ = 0.0f;
    chargeUpSpriteRenderers_.clear();
    laserObstacleGfx_ = nullptr;
    toggleLaserRoutine_.reset();
    switchRoutine_.reset();
    hasStartedLaser_ = false;
}

}  // namespace game
