#include "world/StandardObstacleGFX.h"

#include "engine/GameObject.h"
#include "engine/Sprite.h"
#include "engine/Transform.h"

namespace game {

namespace {

engine::SpriteRenderer& sprite(engine::GameObject& owner, const std::string& name, const std::string& art,
                               glm::vec2 size, glm::vec3 at, int order) {
    engine::GameObject& object = engine::GameObject::create(name);
    object.transform().setParent(&owner.transform(), false);
    object.transform().setLocalPosition(at);
    auto& renderer = object.addComponent<engine::SpriteRenderer>();
    renderer.setSpritePath(art);
    renderer.setDrawMode(engine::SpriteRenderer::DrawMode::Sliced);
    renderer.setSize(size);
    renderer.setSortingOrder(order);
    return renderer;
}

}  // namespace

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
    if (!built_) {
        buildParts();
    }
}

void StandardObstacleGFX::buildParts() {
    built_ = true;
    engine::GameObject& root = gameObject();
    std::vector<engine::Collider*> colliders;
    std::vector<ObstacleMainColorSetterSprite*> mains;
    std::vector<ObstacleTintColorSetter*> tints;
    for (const float side : {-1.0f, 1.0f}) {
        engine::GameObject& part = engine::GameObject::create(side < 0 ? "Left" : "Right");
        part.transform().setParent(&root.transform(), false);
        part.transform().setLocalPosition({side * (look.partSize.x * 0.5f), 0.0f, 0.0f});
        colliders.push_back(
            &part.addComponent<engine::Collider>(engine::ColliderShape::box(look.partSize), true));
        mains.push_back(&sprite(part, "Body", look.bodyArt, look.partSize, glm::vec3(0.0f), 0)
                             .gameObject()
                             .addComponent<ObstacleMainColorSetterSprite>());
        // The edge glows at the part's inner end, the side facing the hole.
        const float inner = -side * (look.partSize.x - look.edgeWidth) * 0.5f;
        tints.push_back(&sprite(part, "Edge", look.edgeArt, {look.edgeWidth, look.partSize.y * 1.3f},
                                {inner, 0.0f, 0.0f}, 1)
                             .gameObject()
                             .addComponent<ObstacleTintColorSetter>());
    }
    setParts(std::move(colliders), std::move(mains), {}, std::move(tints), "ObstacleWallHum");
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
