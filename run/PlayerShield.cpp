#include "run/PlayerShield.h"

#include "run/EventsController.h"

namespace game {

void PlayerShield::ActivateShield() {
    if (!active_) {
        active_ = true;
        EventsController::TriggerOnShield(true);
    }
}

void PlayerShield::DamageShield() {
    if (!active_ || collapsing_) {
        return;
    }
    collapsing_ = true;
    EventsController::TriggerOnShield(false);
    startRoutine(collapseRoutine());
}

engine::Routine PlayerShield::collapseRoutine() {
    co_await engine::WaitSeconds{INVULNERABILITY_DURATION};
    collapsing_ = false;
    active_ = false;
}

void PlayerShield::Collapse() {
    collapsing_ = false;
    if (active_) {
        active_ = false;
        EventsController::TriggerOnShield(false);
    }
}

}  // namespace game
