#pragma once
// MultiPlatformObstacleGFX: the visual of one platform: its movement collider (the platform's width), its
// collider parts left to right, and one sub-visual per part (spinning blades that follow the parts). make
// builds one of a few layouts, ready for the pool.

#include "world/MultiPlatformObstacleProperties.h"
#include "world/ObstacleGFXBase.h"

#include <string>
#include <vector>

namespace engine {
class Transform;
}

namespace game {

class MultiPlatformObstacleGFX : public ObstacleGFXBase {
public:
    // The platform layouts of the content.
    enum class Layout {
        Bar,     // one long bar
        Twin,    // two short bars side by side
        Blades,  // three spinning blades in a row
        Block,   // a short thick block (static edge platforms)
    };
    struct Look {
        Layout layout = Layout::Bar;
        float width = 1.6f;  // of the whole platform
        float thickness = 0.34f;
        std::string bodyArt = "art/obstacles/platform_body.svg";
        std::string bladeArt = "art/obstacles/platform_blade.svg";
    };
    [[nodiscard]] static const char* PoolName(Layout layout);
    [[nodiscard]] static engine::GameObject& make(const Look& look);
    // The collider parts a layout has.
    [[nodiscard]] static int PartsCount(Layout layout);

    // Sub-visuals, one per collider part in the same order; records their authored local places.
    void setSubGfxs(std::vector<engine::Transform*> subGfxs);
    [[nodiscard]] const std::vector<engine::Transform*>& SubGfxs() const { return subGfxs_; }
    [[nodiscard]] MultiPlatformObstacleGfxProperties& PropsMP() const;

    // gfxProps must be a multi-platform visual record (std::bad_cast otherwise).
    void Init(const ObstacleGfxBaseProperties& gfxProps) override;
    void OnDespawn() override;

protected:
    // Builds a layout's parts on gfx's object and hands them to it.
    static void makeParts(MultiPlatformObstacleGFX& gfx, const Look& look);

private:
    std::vector<engine::Transform*> subGfxs_;
    std::vector<glm::vec3> defaultLocalPositionOfSubGfxs_;
    std::vector<glm::quat> defaultLocalRotationOfSubGfxs_;
};

}  // namespace game
