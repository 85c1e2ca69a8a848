#pragma once
// The multi-platform visuals as content templates: a template's root carries one of these
// with the look, and when the copy wakes it builds the kind's parts (through the kind's own maker) on
// itself. Segments take their visuals from templates (their overrideObstacleGfx), pooled by the template's
// name.

#include "engine/ObjectRef.h"
#include "world/CollectableMultiPlatformObstacleGFX.h"
#include "world/MultiPlatformObstacleGFX.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class MultiPlatformObstacleGFXTemplate : public MultiPlatformObstacleGFX {
public:
    Look look;
    void awake() override;
};

// A row's carrier of a pick-up: the template's children hold the pick-up (its root object this visual) and
// the span of the row's movement range. It has no collider parts, so it can never hurt the ship.
class CollectableMultiPlatformObstacleGFXTemplate : public CollectableMultiPlatformObstacleGFX {
public:
    engine::ComponentRef<engine::Collider> movement;
    void awake() override;
};

void registerTemplateObstacleGfxTypes(engine::TypeRegistry& types);

}  // namespace game
