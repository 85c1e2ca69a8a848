#include "world/TemplateObstacleGFX.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"

#include <stdexcept>

namespace game {

void MultiPlatformObstacleGFXTemplate::awake() {
    if (CollidersFromLeftToRight().empty()) {
        makeParts(*this, look);
        setPartsOfTree(CollidersFromLeftToRight(), AmbientSound());
    }
}

void CollectableMultiPlatformObstacleGFXTemplate::awake() {
    CollectableMultiPlatformObstacleGFX::awake();
    engine::Collider* span = movement.get();
    // The content check proves the path; this, that it names the span.
    if (span == nullptr) {
        throw std::logic_error("carrier '" + gameObject().name() + "' needs its movement span");
    }
    // It takes part in no contact.
    span->setEnabled(false);
    setMovementCollider(span);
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
        .field("movement", &CollectableMultiPlatformObstacleGFXTemplate::movement)
        .required();
}

}  // namespace game
