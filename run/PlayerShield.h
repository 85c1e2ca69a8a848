#pragma once
// PlayerShield: the ship's shield. Completed by the ship issue (its look, the collapse on a hit, the
// shield-on and shield-off events with their sounds). What stands: on and off, with OnShield fired.

#include "engine/Component.h"

namespace game {

class PlayerShield : public engine::Component {
public:
    void ActivateShield();
    void Collapse();
    [[nodiscard]] bool IsActive() const { return active_; }

private:
    bool active_ = false;
};

}  // namespace game
