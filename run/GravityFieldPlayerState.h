#pragma once
// GravityFieldPlayerState: the ship rests inside a gravity field's hole: it stops, shakes, is pulled toward
// the field's centre, and the hole starts closing, so the player has to dash on. The field reaches out
// before the ship arrives: while the ship heads to it, and in the second half of a dash into it, it pulls
// the ship sideways.

#include "run/GravityPlayerStateBase.h"

namespace game {

class GravityFieldPlayerState : public GravityPlayerStateBase {
public:
    // Pull while the state is current.
    static constexpr float HELD_RADIUS = 10.0f;
    static constexpr float HELD_MULTIPLIER = 6.0f;
    // Pull on an approaching ship (within the hole's width).
    static constexpr float APPROACH_DASHING_MULTIPLIER = 10.0f;
    static constexpr float APPROACH_IDLE_MULTIPLIER = 5.0f;

    void OnEnter() override;
    void OnExit() override;
    void UpdateNext() override;
    void UpdateDuringDash() override;
    void Update() override;

protected:
    virtual void ApplyGravitationToPlayer(float gravityRadius, float dashingGravityMultiplier,
                                          float idleGravityMultiplier);
};

}  // namespace game
