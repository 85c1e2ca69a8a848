#pragma once
// ClosingStandardObstacle: a standard wall whose hole closes completely and opens again on a timed
// pattern, phased so that the ship arrives halfway through an open phase. Seen backwards from the ship's
// arrival the hole is open for the last openDuration / 2, closed for closedDuration before that, open for
// openDuration before that, and so on. Each toggle starts a 0.25 s transition of the hole.

#include "world/StandardObstacle.h"

namespace game {

class ClosingStandardObstacle : public StandardObstacle {
public:
    static constexpr float MOVEMENT_DURATION = 0.25f;

    using StandardObstacle::Init;
    // The pattern's durations (both positive); the open width is the visual's hole width now.
    void Init(float closedDuration, float openDuration);
    void Activate() override;
    void ResetForReuse() override;

    [[nodiscard]] float toggleOpenClosedAfterTime() const { return toggleOpenClosedAfterTime_; }
    [[nodiscard]] float targetHoleWidth() const { return targetHoleWidth_; }
    [[nodiscard]] float openHoleWidth() const { return openHoleWidth_; }
    [[nodiscard]] float closedDuration() const { return closedDuration_; }
    [[nodiscard]] float openDuration() const { return openDuration_; }

protected:
    void ActivationInitialization() override;
    void UpdateHoleWidth(float deltaTime) override;
    bool ShakeObstacle(float deltaTime) override;
    virtual void CalculateMovedPatternParameters();

private:
    engine::Routine ToggleOpenClosedRoutine();

    float closedDuration_ = 0.0f;
    float openDuration_ = 0.0f;
    float toggleOpenClosedAfterTime_ = 0.0f;
    float openHoleWidth_ = 0.0f;
    float targetHoleWidth_ = 0.0f;
    float previousTargetHoleWidth_ = 0.0f;
    float movementLerpTime_ = 0.0f;
    bool toggling_ = false;
};

}  // namespace game
