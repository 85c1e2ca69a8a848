#pragma once
// PlayerShield: the ship's shield. Completed by the ship issue (its look, the collapse on a hit, the
// shield-on and shield-off events with their sounds). What stands: on and off, with OnShield fired.

#include "engine/Component.h"

namespace game {

class PlayerShield : public engine::Component {
public:
    void ActivateShield();
    void Collapse();
    // A hit: the shield collapses over INVULNERABILITY_DURATION seconds, still active (so the ship cannot
    // die meanwhile) and ignoring further hits; then it is off.
    void DamageShield();
    [[nodiscard]] bool IsActive() const { return active_; }
    [[nodiscard]] bool isCollapsing() const { return collapsing_; }
    static constexpr float INVULNERABILITY_DURATION = 1.0f;

private:
    engine::Routine collapseRoutine();
    bool active_ = false;
    bool collapsing_ = false;
};

}  // namespace game
