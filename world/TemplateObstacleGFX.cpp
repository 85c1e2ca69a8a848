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

// After the kind's maker built its parts on gfx: every colour setter of the tree is gfx's to paint (the
// makers hand over only those of the parts they made themselves).
void takeEveryColorSetter(ObstacleGFXBase& gfx) {
    std::vector<ObstacleMainColorSetterSprite*> mains;
    std::vector<ObstacleMainColorSetterLineRenderer*> lines;
    std::vector<ObstacleTintColorSetter*> tints;
    collect(gfx.gameObject(), mains);
    collect(gfx.gameObject(), lines);
    collect(gfx.gameObject(), tints);
    gfx.setParts(gfx.CollidersFromLeftToRight(), std::move(mains), std::move(lines), std::move(tints),
                 gfx.AmbientSound());
}

}  // namespace

void SpearObstacleGFXTemplate::awake() {
    if (CollidersFromLeftToRight().empty()) {
        makeParts(*this, look);
        takeEveryColorSetter(*this);
    }
}

void LaserObstacleGFXTemplate::awake() {
    if (CollidersFromLeftToRight().empty()) {
        makeLaserParts(*this, look);
        takeEveryColorSetter(*this);
    }
}

void MultiPlatformObstacleGFXTemplate::awake() {
    if (CollidersFromLeftToRight().empty()) {
        makeParts(*this, look);
        takeEveryColorSetter(*this);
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
