#include "world/TemplateObstacleGFX.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"

#include <vector>

namespace game {

namespace {

template <class T>
void collect(const engine::GameObject& object, std::vector<T*>& out) {
    for (T* found : object.getComponents<T>()) {
        out.push_back(found);
    }
    for (const engine::Transform* child : object.transform().children()) {
        collect(child->gameObject(), out);
    }
}

// Builds a visual with the kind's maker and moves its parts onto target, which takes over its colliders,
// painters and sound; the made root is destroyed.
template <class Gfx>
Gfx& adoptParts(ObstacleGFXBase& target, engine::GameObject& made) {
    auto& source = *made.getComponent<Gfx>();
    const std::vector<engine::Transform*> children = made.transform().children();
    for (engine::Transform* child : children) {
        child->setParent(&target.transform(), false);
    }
    std::vector<ObstacleMainColorSetterSprite*> mains;
    std::vector<ObstacleMainColorSetterLineRenderer*> lines;
    std::vector<ObstacleTintColorSetter*> tints;
    collect(target.gameObject(), mains);
    collect(target.gameObject(), lines);
    collect(target.gameObject(), tints);
    target.setParts(source.CollidersFromLeftToRight(), std::move(mains), std::move(lines), std::move(tints),
                    source.AmbientSound());
    target.setMovementCollider(source.MovementCollider());
    engine::GameObject::destroy(made);
    return source;
}

}  // namespace

void SpearObstacleGFXTemplate::awake() {
    if (CollidersFromLeftToRight().empty()) {
        adoptParts<SpearObstacleGFX>(*this, SpearObstacleGFX::make(look));
    }
}

void LaserObstacleGFXTemplate::awake() {
    if (CollidersFromLeftToRight().empty()) {
        auto& source = adoptParts<LaserObstacleGFX>(*this, LaserObstacleGFX::make(look));
        setLaserCollider(source.LaserCollider());
    }
}

void MultiPlatformObstacleGFXTemplate::awake() {
    if (CollidersFromLeftToRight().empty()) {
        auto& source = adoptParts<MultiPlatformObstacleGFX>(*this, MultiPlatformObstacleGFX::make(look));
        setSubGfxs(source.SubGfxs());
    }
}

void CollectableMultiPlatformObstacleGFXTemplate::awake() {
    CollectableMultiPlatformObstacleGFX::awake();
    if (MovementCollider() != nullptr) {
        return;
    }
    // The carrier's span for its row's movement range; it takes part in no contact.
    engine::GameObject& span = engine::GameObject::create("Movement");
    span.transform().setParent(&transform(), false);
    auto& movement = span.addComponent<engine::Collider>(engine::ColliderShape::box({width, 0.2f}), true);
    movement.setEnabled(false);
    setMovementCollider(&movement);
}

void registerTemplateObstacleGfxTypes(engine::TypeRegistry& types) {
    types.structure<SpearObstacleGFX::Look>("SpearObstacleGFXLook")
        .field("size", &SpearObstacleGFX::Look::size)
        .field("shaftArt", &SpearObstacleGFX::Look::shaftArt)
        .field("tipArt", &SpearObstacleGFX::Look::tipArt)
        .field("tipLength", &SpearObstacleGFX::Look::tipLength);
    types.component<SpearObstacleGFXTemplate>("SpearObstacleGFXTemplate")
        .field("look", &SpearObstacleGFXTemplate::look);

    types.structure<LaserObstacleGFX::Look>("LaserObstacleGFXLook")
        .field("wall", &LaserObstacleGFX::Look::wall)
        .field("beamThickness", &LaserObstacleGFX::Look::beamThickness)
        .field("glowThickness", &LaserObstacleGFX::Look::glowThickness)
        .field("beamArt", &LaserObstacleGFX::Look::beamArt)
        .field("glowArt", &LaserObstacleGFX::Look::glowArt)
        .field("emitterArt", &LaserObstacleGFX::Look::emitterArt)
        .field("sparkArt", &LaserObstacleGFX::Look::sparkArt);
    types.component<LaserObstacleGFXTemplate>("LaserObstacleGFXTemplate")
        .field("look", &LaserObstacleGFXTemplate::look);

    using Layout = MultiPlatformObstacleGFX::Layout;
    types.enumeration<Layout>(
        "MultiPlatformLayout",
        {{"Bar", Layout::Bar}, {"Twin", Layout::Twin}, {"Blades", Layout::Blades}, {"Block", Layout::Block}});
    types.structure<MultiPlatformObstacleGFX::Look>("MultiPlatformObstacleGFXLook")
        .field("layout", &MultiPlatformObstacleGFX::Look::layout)
        .field("width", &MultiPlatformObstacleGFX::Look::width)
        .field("thickness", &MultiPlatformObstacleGFX::Look::thickness)
        .field("bodyArt", &MultiPlatformObstacleGFX::Look::bodyArt)
        .field("bladeArt", &MultiPlatformObstacleGFX::Look::bladeArt);
    types.component<MultiPlatformObstacleGFXTemplate>("MultiPlatformObstacleGFXTemplate")
        .field("look", &MultiPlatformObstacleGFXTemplate::look);
    types
        .component<CollectableMultiPlatformObstacleGFXTemplate>("CollectableMultiPlatformObstacleGFXTemplate")
        .field("width", &CollectableMultiPlatformObstacleGFXTemplate::width);
}

}  // namespace game
