#pragma once
// LaserBeam: the beam of a laser obstacle, on its visual: two lines across the hole, one growing from the
// left part's inner edge and one from the right's (the core and its glow), the objects that show them
// while the beam is on, and the charge-up particles at the two edges. The laser obstacle drives it; the
// points are in the visual's own space, where the parts lie.

#include "engine/Component.h"
#include "engine/ObjectRef.h"

#include <glm/vec3.hpp>

namespace engine {
class LineRenderer;
class ParticleSystem;
class TypeRegistry;
}  // namespace engine

namespace game {

class LaserBeam : public engine::Component {
public:
    // How far each line reaches beyond its ends (under the parts' edges).
    glm::vec3 laserBeamStartLocalPositionOffset{0.05f, 0.0f, 0.0f};
    // Each optional; the charge-up particle systems are required.
    engine::ComponentRef<engine::LineRenderer> leftLineRenderer;
    engine::ComponentRef<engine::LineRenderer> rightLineRenderer;
    engine::ComponentRef<engine::ParticleSystem> leftParticleSystem;
    engine::ComponentRef<engine::ParticleSystem> rightParticleSystem;
    engine::ObjectRef leftBeamGfxParent;
    engine::ObjectRef rightBeamGfxParent;
    engine::ComponentRef<engine::ParticleSystem> leftChargeUpParticleSystem;
    engine::ComponentRef<engine::ParticleSystem> rightChargeUpParticleSystem;

    static void registerType(engine::TypeRegistry& types);

    [[nodiscard]] engine::ParticleSystem* LeftChargeUpParticleSystem() const {
        return leftChargeUpParticleSystem.get();
    }
    [[nodiscard]] engine::ParticleSystem* RightChargeUpParticleSystem() const {
        return rightChargeUpParticleSystem.get();
    }

    // Both lines span the hole between the two inner edges.
    void Init(glm::vec3 leftStart, glm::vec3 rightStart);
    // Where the growing end of each line is.
    void UpdateLeftLaserBeamEndLocalPosition(glm::vec3 end);
    void UpdateRightLaserBeamEndLocalPosition(glm::vec3 end);
    void ToggleBeamEnabled(bool isEnabled);
    [[nodiscard]] bool IsBeamEnabled() const { return isBeamEnabled_; }

private:
    bool isBeamEnabled_ = false;
};

}  // namespace game
