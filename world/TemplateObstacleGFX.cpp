#include "world/TemplateObstacleGFX.h"

#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"

#include <stdexcept>

namespace game {

void CollectableMultiPlatformObstacleGFXTemplate::awake() {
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
    types
        .component<CollectableMultiPlatformObstacleGFXTemplate>("CollectableMultiPlatformObstacleGFXTemplate")
        .field("movement", &CollectableMultiPlatformObstacleGFXTemplate::movement)
        .required();
}

}  // namespace game
