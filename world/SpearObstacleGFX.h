#pragma once
// SpearObstacleGFX: the visual of a spear, a template's tree (obstacles/spear_gfx): one collider part whose
// tip lies on the left edge of the hole, the spear extending left from there (a right-side spear is the same
// visual mirrored). Its measured width covers the spear and its hole. When it wakes it takes the part its
// field names and every colour setter of the tree.

#include "engine/ObjectRef.h"
#include "world/ObstacleGFXBase.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class SpearObstacleGFX : public ObstacleGFXBase {
public:
    // The spear's one part.
    engine::ComponentRef<engine::Collider> part;

    static void registerType(engine::TypeRegistry& types);
    void awake() override;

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
