#include "world/StandardObstacleGFX.h"

#include "engine/GameObject.h"
#include "engine/Sprite.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"

#include <typeinfo>

namespace game {

void StandardObstacleGFX::registerType(engine::TypeRegistry& types) {
    types.structure<Look>("StandardObstacleGFXLook")
        .field("partSize", &Look::partSize)
        .field("bodyArt", &Look::bodyArt)
        .field("edgeArt", &Look::edgeArt)
        .field("edgeWidth", &Look::edgeWidth);
    types.component<StandardObstacleGFX>("StandardObstacleGFX").field("look", &StandardObstacleGFX::look);
}

engine::GameObject& StandardObstacleGFX::make(const Look& look) {
    engine::GameObject& root = engine::GameObject::create("StandardObstacleGFX");
    root.setActive(false);
    root.addComponent<StandardObstacleGFX>().look = look;
    root.setActive(true);
    return root;
}

void StandardObstacleGFX::awake() {
    // A plain wall (from a template or make) builds its parts when it wakes; the kinds built on it build
    // theirs in their own make.
    if (!built_ && typeid(*this) == typeid(StandardObstacleGFX)) {
        buildParts();
    }
}

void StandardObstacleGFX::buildParts() {
    makeParts(*this, look, {}, "ObstacleWallHum");
}

std::vector<engine::GameObject*> StandardObstacleGFX::makeParts(
    StandardObstacleGFX& gfx, const Look& look,
    std::vector<ObstacleMainColorSetterLineRenderer*> mainColorSetterLineRenderers,
    std::string ambientSound) {
    gfx.built_ = true;
    std::vector<engine::GameObject*> parts;
    std::vector<engine::Collider*> colliders;
    std::vector<ObstacleMainColorSetterSprite*> mains;
    std::vector<ObstacleTintColorSetter*> tints;
    for (const float side : {-1.0f, 1.0f}) {
        engine::GameObject& part = engine::GameObject::create(side < 0 ? "Left" : "Right");
        part.transform().setParent(&gfx.transform(), false);
        part.transform().setLocalPosition({side * (look.partSize.x * 0.5f), 0.0f, 0.0f});
        colliders.push_back(
            &part.addComponent<engine::Collider>(engine::ColliderShape::box(look.partSize), true));
        mains.push_back(&addSprite(part, "Body", look.bodyArt, look.partSize, glm::vec3(0.0f), 0)
                             .gameObject()
                             .addComponent<ObstacleMainColorSetterSprite>());
        // The edge glows at the part's inner end, the side facing the hole.
        const float inner = -side * (look.partSize.x - look.edgeWidth) * 0.5f;
        tints.push_back(&addSprite(part, "Edge", look.edgeArt, {look.edgeWidth, look.partSize.y * 1.3f},
                                   {inner, 0.0f, 0.0f}, 1)
                             .gameObject()
                             .addComponent<ObstacleTintColorSetter>());
        parts.push_back(&part);
    }
    gfx.setParts(std::move(colliders), std::move(mains), std::move(mainColorSetterLineRenderers),
                 std::move(tints), std::move(ambientSound));
    return parts;
}

float StandardObstacleGFX::HoleWidth() const {
    return props().HoleWidth;
}

void StandardObstacleGFX::setHoleWidth(float value) {
    props().HoleWidth = value < 0.0f ? 0.0f : value;
    const float hole = props().HoleWidth;
    engine::Transform& own = transform();
    const glm::quat rotation = own.rotation();
    own.setRotation(glm::quat(1, 0, 0, 0));
    const auto& colliders = CollidersFromLeftToRight();
    const auto& extents = ColliderExtentsFromLeftToRight();
    engine::Transform& left = colliders.at(0)->transform();
    engine::Transform& right = colliders.at(1)->transform();
    glm::vec3 l = left.localPosition();
    l.x = -extents.at(0).x - hole * 0.5f;
    left.setLocalPosition(l);
    glm::vec3 r = right.localPosition();
    r.x = hole * 0.5f + extents.at(1).x;
    right.setLocalPosition(r);
    own.setRotation(rotation);
}

}  // namespace game
