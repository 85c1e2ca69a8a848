#pragma once
// A row's carrier of a pick-up as a content template: the template's children hold the pick-up (its root
// object this visual) and the span of the row's movement range. It has no collider parts, so it can never
// hurt the ship. Segments take their visuals from templates (their overrideObstacleGfx), pooled by the
// template's name.

#include "engine/ObjectRef.h"
#include "world/CollectableMultiPlatformObstacleGFX.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class CollectableMultiPlatformObstacleGFXTemplate : public CollectableMultiPlatformObstacleGFX {
public:
    engine::ComponentRef<engine::Collider> movement;
    void awake() override;
};

void registerTemplateObstacleGfxTypes(engine::TypeRegistry& types);

}  // namespace game
