#include "world/MultiPlatformObstacleGFX.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"

#include <algorithm>

namespace game {

const char* MultiPlatformObstacleGFX::PoolName(Layout layout) {
    switch (layout) {
        case Layout::Bar:
            return "MultiPlatformObstacleGFX.Bar";
        case Layout::Twin:
            return "MultiPlatformObstacleGFX.Twin";
        case Layout::Blades:
            return "MultiPlatformObstacleGFX.Blades";
        case Layout::Block:
            return "MultiPlatformObstacleGFX.Block";
    }
    return "MultiPlatformObstacleGFX";
}

int MultiPlatformObstacleGFX::PartsCount(Layout layout) {
    switch (layout) {
        case Layout::Twin:
            return 2;
        case Layout::Blades:
            return 3;
        case Layout::Bar:
        case Layout::Block:
            return 1;
    }
    return 1;
}

engine::GameObject& MultiPlatformObstacleGFX::make(const Look& look) {
    engine::GameObject& root = engine::GameObject::create("MultiPlatformObstacleGFX");
    makeParts(root.addComponent<MultiPlatformObstacleGFX>(), look);
    return root;
}

void MultiPlatformObstacleGFX::makeParts(MultiPlatformObstacleGFX& gfx, const Look& look) {
    engine::GameObject& root = gfx.gameObject();

    // Each part: a bare collider, and beside it the sub-visual that draws it (spinning with the part's
    // rotation, following it when it shakes).
    struct Part {
        float x;
        glm::vec2 size;
        bool blade;
    };
    std::vector<Part> parts;
    switch (look.layout) {
        case Layout::Bar:
            parts = {{0.0f, {look.width, look.thickness}, false}};
            break;
        case Layout::Block:
            parts = {{0.0f, {look.width, look.thickness * 1.5f}, false}};
            break;
        case Layout::Twin: {
            const float w = look.width * 0.42f;
            parts = {{-(look.width - w) * 0.5f, {w, look.thickness}, false},
                     {(look.width - w) * 0.5f, {w, look.thickness}, false}};
            break;
        }
        case Layout::Blades: {
            // Blades of about twice the thickness, with room between them.
            const float d = std::min(look.thickness * 1.9f, look.width / 3.3f);
            const float step = (look.width - d) * 0.5f;
            parts = {{-step, {d, d}, true}, {0.0f, {d, d}, true}, {step, {d, d}, true}};
            break;
        }
    }
    std::vector<engine::Collider*> colliders;
    std::vector<ObstacleMainColorSetterSprite*> mains;
    std::vector<ObstacleTintColorSetter*> tints;
    std::vector<engine::Transform*> subs;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const Part& part = parts[i];
        engine::GameObject& object = engine::GameObject::create("Part" + std::to_string(i));
        object.transform().setParent(&root.transform(), false);
        object.transform().setLocalPosition({part.x, 0.0f, 0.0f});
        const engine::ColliderShape shape = part.blade ? engine::ColliderShape::circle(part.size.x * 0.45f)
                                                       : engine::ColliderShape::box(part.size);
        colliders.push_back(&object.addComponent<engine::Collider>(shape, true));

        engine::GameObject& sub = engine::GameObject::create("Gfx" + std::to_string(i));
        sub.transform().setParent(&root.transform(), false);
        sub.transform().setLocalPosition({part.x, 0.0f, 0.0f});
        auto& body =
            addSprite(sub, "Body", part.blade ? look.bladeArt : look.bodyArt, part.size, glm::vec3(0.0f), 0);
        if (part.blade) {
            tints.push_back(&body.gameObject().addComponent<ObstacleTintColorSetter>());
        } else {
            mains.push_back(&body.gameObject().addComponent<ObstacleMainColorSetterSprite>());
        }
        subs.push_back(&sub.transform());
    }
    // The platform's whole width, for its movement range; it takes part in no contact.
    engine::GameObject& span = engine::GameObject::create("Movement");
    span.transform().setParent(&root.transform(), false);
    auto& movement =
        span.addComponent<engine::Collider>(engine::ColliderShape::box({look.width, look.thickness}), true);
    movement.setEnabled(false);
    gfx.setMovementCollider(&movement);
    gfx.setParts(std::move(colliders), std::move(mains), {}, std::move(tints), "ObstaclePlatformHum");
    gfx.setSubGfxs(std::move(subs));
}

void MultiPlatformObstacleGFX::setSubGfxs(std::vector<engine::Transform*> subGfxs) {
    subGfxs_ = std::move(subGfxs);
    defaultLocalPositionOfSubGfxs_.clear();
    defaultLocalRotationOfSubGfxs_.clear();
    for (const engine::Transform* sub : subGfxs_) {
        defaultLocalPositionOfSubGfxs_.push_back(sub->localPosition());
        defaultLocalRotationOfSubGfxs_.push_back(sub->localRotation());
    }
}

MultiPlatformObstacleGfxProperties& MultiPlatformObstacleGFX::PropsMP() const {
    return dynamic_cast<MultiPlatformObstacleGfxProperties&>(props());
}

void MultiPlatformObstacleGFX::Init(const ObstacleGfxBaseProperties& gfxProps) {
    if (!props_) {
        copyRecord<MultiPlatformObstacleGfxProperties>(props_, spareProps_, gfxProps);
    }
    ObstacleGFXBase::Init(*props_);
}

void MultiPlatformObstacleGFX::OnDespawn() {
    ObstacleGFXBase::OnDespawn();
    for (std::size_t i = 0; i < subGfxs_.size(); ++i) {
        subGfxs_[i]->setLocalPosition(defaultLocalPositionOfSubGfxs_[i]);
        subGfxs_[i]->setLocalRotation(defaultLocalRotationOfSubGfxs_[i]);
    }
    // A platform that shrank away comes back full size.
    transform().setLocalScale(glm::vec3(1.0f));
}

}  // namespace game
