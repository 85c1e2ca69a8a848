#include "world/LaserObstacleGFX.h"

#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"
#include "world/LaserBeam.h"

#include <stdexcept>

namespace game {

void LaserObstacleGFX::registerType(engine::TypeRegistry& types) {
    types.component<LaserObstacleGFX>("LaserObstacleGFX")
        .field("parts", &LaserObstacleGFX::parts)
        .required()
        .field("beamCollider", &LaserObstacleGFX::beamCollider)
        .required();
}

void LaserObstacleGFX::awake() {
    std::vector<engine::Collider*> colliders;
    for (const auto& part : parts) {
        colliders.push_back(part.get());
    }
    laserCollider_ = beamCollider.get();
    // The content check proves the paths; this, that they name two parts and a collider of the beam's own.
    if (colliders.size() != 2 || colliders[0] == nullptr || colliders[1] == nullptr ||
        laserCollider_ == nullptr || laserCollider_ == colliders[0] || laserCollider_ == colliders[1]) {
        throw std::logic_error("laser visual '" + gameObject().name() +
                               "' needs its two parts and a beam collider of its own");
    }
    setPartsOfTree(std::move(colliders), "ObstacleLaserHum");
    laserCollider_->setEnabled(false);
}

void LaserObstacleGFX::OnDespawn() {
    StandardObstacleGFX::OnDespawn();
    laserCollider_->setEnabled(false);
    if (auto* beam = gameObject().getComponentInChildren<LaserBeam>(true)) {
        beam->ToggleBeamEnabled(false);
    }
}

}  // namespace game
