#include "world/TemplateObstacleGFX.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"

namespace game {

void MultiPlatformObstacleGFXTemplate::awake() {
    if (CollidersFromLeftToRight().empty()) {
        makeParts(*this, look);
        setPartsOfTree(CollidersFromLeftToRight(), AmbientSound());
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
