#pragma once
// LaserObstacleGFX: the visual of a laser wall, a template's tree (obstacles/laser_gfx): a standard wall's
// two parts with an emitter at each inner edge, the beam across the hole (LaserBeam, scrolled by a
// LaserBeamScroller) and the beam's own collider, on only while the beam is. When it wakes it takes the
// parts and the beam's collider its fields name, and every colour setter of the tree.

#include "world/StandardObstacleGFX.h"

namespace game {

class LaserObstacleGFX : public StandardObstacleGFX {
public:
    engine::ComponentRef<engine::Collider> beamCollider;

    static void registerType(engine::TypeRegistry& types);

    void awake() override;
    // Back in the pool the beam is off: its collider waits for the next laser's pattern.
    void OnDespawn() override;

    [[nodiscard]] engine::Collider* LaserCollider() const { return laserCollider_; }

private:
    engine::Collider* laserCollider_ = nullptr;
};

}  // namespace game
