#pragma once
// SpearObstacleGFX: the visual of a spear: one collider part whose tip lies on the left edge of the hole,
// the spear extending left from there (a right-side spear is the same visual mirrored). Its measured width
// covers the spear and its hole. make builds one (art of content/art/obstacles, painted by the obstacle
// colours), ready for the pool.

#include "world/ObstacleGFXBase.h"

#include <string>

namespace game {

class SpearObstacleGFX : public ObstacleGFXBase {
public:
    struct Look {
        // The collider: length and thickness of the whole spear, tip included.
        glm::vec2 size{5.4f, 0.34f};
        std::string shaftArt = "art/obstacles/spear_shaft.svg";
        std::string tipArt = "art/obstacles/spear_tip.svg";
        // Length of the drawn tip at the spear's right end, in world units.
        float tipLength = 0.62f;
    };
    static constexpr const char* PoolName = "SpearObstacleGFX";

    [[nodiscard]] static engine::GameObject& make(const Look& look);
    [[nodiscard]] static engine::GameObject& make() { return make(Look{}); }
    // Builds the spear's part on gfx's object and hands it to gfx.
    static void makeParts(SpearObstacleGFX& gfx, const Look& look);

    [[nodiscard]] float HoleWidth() const override;
    // Places the spear's tip on the hole's left edge (no clamping).
    void setHoleWidth(float value) override;
    // Half the collider's width, measured at the first placement; -1 before.
    [[nodiscard]] float leftColliderExtentX() const { return leftColliderExtentX_; }

protected:
    void CacheHeightAndWidth() override;

private:
    float leftColliderExtentX_ = -1.0f;
};

}  // namespace game
