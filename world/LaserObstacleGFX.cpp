/*
 * Adds a beam collider to the standard wall visual and keeps it off whenever no laser is using the
 * visual. LaserObstacle sizes and switches that collider in between.
 */
#include "world/LaserObstacleGFX.h"

#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"
#include "world/LaserBeam.h"

#include <stdexcept>

namespace game {

void LaserObstacleGFX::registerType(engine::TypeRegistry& types) {
    auto type = types.component<LaserObstacleGFX>("LaserObstacleGFX");
    addPartsField(type).field("beamCollider", &LaserObstacleGFX::beamCollider).required();
}

void LaserObstacleGFX::awake() {
    takeParts("ObstacleLaserHum");
    laserCollider_ = beamCollider.get();
    // The content check proves the path; this, that it names a collider of the beam's own.
    const auto& walls = CollidersFromLeftToRight();
    // A wall's collider would not do here: the laser obstacle stretches this one to the hole's
    // width and disables it in each off phase.
    if (laserCollider_ == nullptr || laserCollider_ == walls[0] || laserCollider_ == walls[1]) {
        throw std::logic_error("laser visual '" + gameObject().name() + "' needs a beam collider of its own");
    }
    laserCollider_->setEnabled(false);
}

void LaserObstacleGFX::OnDespawn() {
    StandardObstacleGFX::OnDespawn();
    laserCollider_->setEnabled(false);
    // A laser can be deactivated with its beam still showing, so the beam is hidden here before
    // the visual's next use.
    if (auto* beam = gameObject().getComponentInChildren<LaserBeam>(true)) {
        beam->ToggleBeamEnabled(false);
    }
}

}  // namespace game
