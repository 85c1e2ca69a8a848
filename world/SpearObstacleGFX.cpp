#include "world/SpearObstacleGFX.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace game {

engine::GameObject& SpearObstacleGFX::make(const Look& look) {
    engine::GameObject& root = engine::GameObject::create("SpearObstacleGFX");
    makeParts(root.addComponent<SpearObstacleGFX>(), look);
    return root;
}

void SpearObstacleGFX::makeParts(SpearObstacleGFX& gfx, const Look& look) {
    engine::GameObject& root = gfx.gameObject();
    engine::GameObject& spear = engine::GameObject::create("Spear");
    spear.transform().setParent(&root.transform(), false);
    spear.transform().setLocalPosition({-look.size.x * 0.5f, 0.0f, 0.0f});
    auto& collider = spear.addComponent<engine::Collider>(engine::ColliderShape::box(look.size), true);
    // The shaft runs to the tip's base; the tip, brighter, points at the hole.
    const float shaft = look.size.x - look.tipLength;
    auto& body = addSprite(spear, "Shaft", look.shaftArt, {shaft, look.size.y},
                           {-look.size.x * 0.5f + shaft * 0.5f, 0.0f, 0.0f}, 0);
    auto& tip = addSprite(spear, "Tip", look.tipArt, {look.tipLength, look.size.y * 1.5f},
                          {look.size.x * 0.5f - look.tipLength * 0.5f, 0.0f, 0.0f}, 1);
    gfx.setParts({&collider}, {&body.gameObject().addComponent<ObstacleMainColorSetterSprite>()}, {},
                 {&tip.gameObject().addComponent<ObstacleTintColorSetter>()}, "ObstacleSpearHum");
}

float SpearObstacleGFX::HoleWidth() const {
    return props().HoleWidth;
}

void SpearObstacleGFX::setHoleWidth(float value) {
    props().HoleWidth = value;
    engine::Transform& own = transform();
    const glm::quat rotation = own.rotation();
    own.setRotation(glm::quat(1, 0, 0, 0));
    engine::Transform& spear = CollidersFromLeftToRight().at(0)->transform();
    if (leftColliderExtentX_ < 0.0f) {
        leftColliderExtentX_ = CollidersFromLeftToRight().at(0)->bounds().extents().x;
    }
    glm::vec3 p = spear.localPosition();
    p.x = -(value * 0.5f) - leftColliderExtentX_;
    spear.setLocalPosition(p);
    own.setRotation(rotation);
}

void SpearObstacleGFX::CacheHeightAndWidth() {
    ObstacleGFXBase::CacheHeightAndWidth();
    setGfxWidth(GfxWidth() + props().HoleWidth);
}

}  // namespace game
