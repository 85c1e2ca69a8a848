#pragma once
// LaserObstacleGFX: the visual of a laser wall: a standard wall's two parts with an emitter at each inner
// edge, the beam across the hole (LaserBeam, scrolled by a LaserBeamScroller) and the beam's own collider,
// on only while the beam is. make builds one, ready for the pool.

#include "world/StandardObstacleGFX.h"

namespace game {

class LaserObstacleGFX : public StandardObstacleGFX {
public:
    struct Look {
        StandardObstacleGFX::Look wall{};
        // Thickness of the beam's collider and of its core line; the glow line is wider.
        float beamThickness = 0.18f;
        float glowThickness = 0.8f;
        std::string beamArt = "art/obstacles/laser_beam.svg";
        std::string glowArt = "art/obstacles/laser_glow.svg";
        std::string emitterArt = "art/obstacles/laser_emitter.svg";
        std::string sparkArt = "art/obstacles/laser_spark.svg";
    };
    static constexpr const char* PoolName = "LaserObstacleGFX";

    [[nodiscard]] static engine::GameObject& make(const Look& look);
    [[nodiscard]] static engine::GameObject& make() { return make(Look{}); }
    // Builds the beam, the parts with their emitters and the beam's collider on gfx's object and hands
    // them to gfx.
    static void makeLaserParts(LaserObstacleGFX& gfx, const Look& look);

    // Back in the pool the beam is off: its collider waits for the next laser's pattern.
    void OnDespawn() override;

    [[nodiscard]] engine::Collider* LaserCollider() const { return laserCollider_; }
    void setLaserCollider(engine::Collider* collider) { laserCollider_ = collider; }

private:
    engine::Collider* laserCollider_ = nullptr;
};

}  // namespace game
