#pragma once
// SideGravitationPlayerState: the ship is held at a spear's height and drifts toward the spear's side,
// never further than 0.2 beyond the hole's half width; only a dash leaves.

#include "run/GravityPlayerStateBase.h"

namespace game {

class SideGravitationPlayerState : public GravityPlayerStateBase {
public:
    static constexpr float HOLE_EDGE_MARGIN = 0.2f;
    // Leaving switches off the colliders of the composite's obstacles up to this above the ship.
    static constexpr float DISABLE_COLLIDERS_ABOVE = 0.1f;

    void OnEnter() override;
    void OnExit() override;
    void Update() override;
    // Passed in a chained dash: the spear never held the ship, so its enter leaves the ship where the dash
    // has it and without the sideways drift (which nothing else would stop before the next walls).
    void OnDiscarded() override;
};

}  // namespace game
