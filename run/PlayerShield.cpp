#include "run/PlayerShield.h"

#include "run/EventsController.h"

namespace game {

void PlayerShield::ActivateShield() {
    if (!active_) {
        active_ = true;
        EventsController::TriggerOnShield(true);
    }
}

void PlayerShield::Collapse() {
    if (active_) {
        active_ = false;
        EventsController::TriggerOnShield(false);
    }
}

}  // namespace game
