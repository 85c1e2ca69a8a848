/*
 * Hands the spear's single collider to the base visual on waking, then places it from the hole
 * width and counts the hole in the visual's width. Placement relies on awake having supplied that
 * collider.
 */
#include "world/SpearObstacleGFX.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"

#include <stdexcept>

namespace game {

void SpearObstacleGFX::registerType(engine::TypeRegistry& types) {
    types.component<SpearObstacleGFX>("SpearObstacleGFX").field("part", &SpearObstacleGFX::part).required();
}

void SpearObstacleGFX::awake() {
    engine::Collider* spear = part.get();
    // The content check proves the path; this, that it names the part.
    if (spear == nullptr) {
        throw std::logic_error("spear visual '" + gameObject().name() + "' needs its part");
    }
    setPartsOfTree({spear}, "ObstacleSpearHum");
}

float SpearObstacleGFX::HoleWidth() const {
    return props().HoleWidth;
}

void SpearObstacleGFX::setHoleWidth(float value) {
    props().HoleWidth = value;
    engine::Transform& own = transform();
    const glm::quat rotation = own.rotation();
    // Bounds are measured along the world axes, so the visual is turned upright while the half
    // width is read, then turned back.
    own.setRotation(glm::quat(1, 0, 0, 0));
    engine::Transform& spear = CollidersFromLeftToRight().at(0)->transform();
    if (leftColliderExtentX_ < 0.0f) {
        leftColliderExtentX_ = CollidersFromLeftToRight().at(0)->bounds().extents().x;
    }
    glm::vec3 p = spear.localPosition();
    // With a hole 2 wide and a half width of 3, x is -1 - 3 = -4, so a centred part ends at -1,
    // the hole's left edge.
    p.x = -(value * 0.5f) - leftColliderExtentX_;
    spear.setLocalPosition(p);
    own.setRotation(rotation);
}

void SpearObstacleGFX::CacheHeightAndWidth() {
    // The base call comes first, as the hole's width is added to the width it leaves.
    ObstacleGFXBase::CacheHeightAndWidth();
    setGfxWidth(GfxWidth() + props().HoleWidth);
}

}  // namespace game
