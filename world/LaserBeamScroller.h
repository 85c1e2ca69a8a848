#pragma once
// LaserBeamScroller: scrolls the texture of the beam lines below it. Beams share one material, and the
// material moves once per frame however many beams use it, at the speed of whichever scroller runs first
// that frame; when the last beam using it goes, its offset goes back to (0, 0).

#include "engine/Component.h"

#include <map>
#include <memory>
#include <vector>

namespace engine {
class LineRenderer;
class Material;
class TypeRegistry;
}  // namespace engine

namespace game {

class LaserBeamScroller : public engine::Component {
public:
    // Texture repeats per second, towards -x.
    float scrollSpeedPerSecond = 3.0f;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;
    void lateUpdate() override;

    [[nodiscard]] const std::shared_ptr<engine::Material>& sharedMaterial() const {
        return laserBeamSharedMaterial_;
    }
    // The live scrollers of a material.
    [[nodiscard]] static int instancesCount(const engine::Material* material);

    static void registerType(engine::TypeRegistry& types);

private:
    std::vector<engine::LineRenderer*> laserBeamLineRenderers_;
    std::shared_ptr<engine::Material> laserBeamSharedMaterial_;
    bool counted_ = false;
    static inline std::map<const engine::Material*, bool> isLaserBeamScrolledThisTurnByMaterials_;
    static inline std::map<const engine::Material*, int> instancesCountByMaterial_;
};

}  // namespace game
