#pragma once
// LaserSegment: a standard chain whose walls are lasers (LaserObstacle) that close their hole with a beam
// on a timed pattern; ClosingStandardSegment: the same chain of walls that close their hole themselves and
// open it again (ClosingStandardObstacle). After the standard build each wall gets its two phase durations
// (on then off, or closed then open), drawn and interpolated along the chain like every other parameter
// and kept inside the kind's limits; the wall phases them so that the ship arrives mid-way through an off
// (open) phase.

#include "level/StandardSegment.h"

#include <typeinfo>

namespace game {

class LaserSegment : public StandardSegment {
public:
    float minLaserActivatedDuration = 1.25f;
    float maxLaserActivatedDuration = 2.0f;
    float minLaserActivatedDurationInterpolation = 0.0f;
    float maxLaserActivatedDurationInterpolation = 0.0f;
    float minLaserDeactivatedDuration = 1.25f;
    float maxLaserDeactivatedDuration = 1.5f;
    float minLaserDeactivatedDurationInterpolation = 0.0f;
    float maxLaserDeactivatedDurationInterpolation = 0.0f;

    // Only tuning of its own: the walls hold their phases.
    [[nodiscard]] bool IsReusable() const override { return typeid(*this) == typeid(LaserSegment); }
    void InstantiateObstacles() override;
    [[nodiscard]] virtual float MinLaserActivatedDurationLimit() const { return 0.25f; }
    [[nodiscard]] virtual float MaxLaserActivatedDurationLimit() const { return 5.0f; }
    // A beam needs a pause long enough to read before it charges up again.
    [[nodiscard]] virtual float MinLaserDeactivatedDurationLimit() const { return 0.75f; }
    [[nodiscard]] virtual float MaxLaserDeactivatedDurationLimit() const { return 5.0f; }
    // Gives every wall its durations (after every wall's Init, before the segment is activated).
    virtual void InitializeLasers();
    [[nodiscard]] float GetLaserActivatedDuration(int obstacleIndex);
    [[nodiscard]] float GetLaserDeactivatedDuration(int obstacleIndex);
};

class ClosingStandardSegment : public LaserSegment {
public:
    [[nodiscard]] bool IsReusable() const override { return typeid(*this) == typeid(ClosingStandardSegment); }
    [[nodiscard]] float MinLaserActivatedDurationLimit() const override { return 0.25f; }
    [[nodiscard]] float MinLaserDeactivatedDurationLimit() const override { return 0.25f; }
    // Closed for the activated duration, open for the deactivated one.
    void InitializeLasers() override;
};

}  // namespace game
