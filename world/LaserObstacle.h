#pragma once
// LaserObstacle: a standard wall whose hole a laser beam closes on a timed pattern, phased so that the ship,
// arriving when the wall was prepared for, meets the middle of an off phase. Each switch-on is announced by
// a 0.5 s charge-up (the emitters glow up, charge-up particles, a start sound); the beam then grows across
// the hole in 0.05 s, and at switch-off shrinks back in 0.05 s before its collider goes off. While the beam
// is on the audio director plays the laser loop for it.

#include "world/LaserObstacleGFX.h"
#include "world/StandardObstacle.h"

#include <optional>
#include <vector>

namespace game {

class LaserBeam;
class LaserBeamChargeUpSpriteRenderer;

class LaserObstacle : public StandardObstacle {
public:
    static constexpr float LASER_CHARGE_UP_DURATION = 0.5f;
    static constexpr float LASER_STRETCH_DURATION = 0.05f;
    static constexpr float MIN_CHARGE_UP_SPRITE_ALPHA = 0.25f;
    // The shortest off phase once the charge-up is taken from it.
    static constexpr float MIN_REST_DURATION = 0.25f;

    // The record's visual must be a LaserObstacleGFX (std::bad_cast otherwise).
    void Init(const ObstacleBaseProperties& properties) override;
    // The pattern's on and off durations, set by the segment after Init.
    void Init(float laserActivatedDuration, float laserDeactivatedDuration);
    void Activate() override;
    void Deactivate() override;
    void ResetForReuse() override;

    [[nodiscard]] float laserActivatedDuration() const { return laserActivatedDuration_; }
    [[nodiscard]] float laserDeactivatedDuration() const { return laserDeactivatedDuration_; }
    [[nodiscard]] float toggleLaserAfterTime() const { return toggleLaserAfterTime_; }
    [[nodiscard]] bool hasStartedLaser() const { return hasStartedLaser_; }
    [[nodiscard]] LaserBeam* laserBeam() const { return laserBeam_; }
    [[nodiscard]] glm::vec3 leftLaserBeamStartLocalPosition() const { return leftStart_; }
    [[nodiscard]] glm::vec3 rightLaserBeamStartLocalPosition() const { return rightStart_; }
    [[nodiscard]] LaserObstacleGFX& LaserGfx() const { return *laserObstacleGfx_; }

protected:
    using StandardObstacle::Init;
    void ActivationInitialization() override;
    virtual void InitializeLaserBeams();
    // Phases the pattern on patternTimeLeft, the seconds until the ship arrives.
    virtual void CalculateLaserActivationPatternParameters(float patternTimeLeft);
    void SetChargeUpSpritesAlpha(float alpha);
    void ToggleLaser(bool isEnabled);

private:
    engine::Routine ToggleLaserRoutine();
    engine::Routine ActivateLaserRoutine(float previousTimeOvershot);
    engine::Routine DeactivateLaserRoutine(float previousTimeOvershot);
    void stopSwitching();
    // The loop this laser holds goes back to the audio director.
    void releaseLoop();

    LaserBeam* laserBeam_ = nullptr;
    // The beams under the obstacle, found anew at each activation (kept: one list for every use).
    std::vector<LaserBeam*> beamsFound_;
    glm::vec3 leftStart_{0.0f};
    glm::vec3 rightStart_{0.0f};
    float laserActivatedDuration_ = 0.0f;
    float laserDeactivatedDuration_ = 0.0f;
    float toggleLaserAfterTime_ = 0.0f;
    std::vector<LaserBeamChargeUpSpriteRenderer*> chargeUpSpriteRenderers_;
    LaserObstacleGFX* laserObstacleGfx_ = nullptr;
    std::optional<engine::RoutineHandle> toggleLaserRoutine_;
    std::optional<engine::RoutineHandle> switchRoutine_;
    bool hasStartedLaser_ = false;
};

}  // namespace game
