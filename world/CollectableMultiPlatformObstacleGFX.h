#pragma once
// CollectableMultiPlatformObstacleGFX: a platform visual that carries a pick-up (a collectable currency
// placed on it as a child). The pool tells only the visual's own object when it spawns it again, so the
// visual passes that on to the pick-up, which is then ready to be collected again.

#include "world/MultiPlatformObstacleGFX.h"

namespace game {

class CollectableMultiPlatformObstacleGFX : public MultiPlatformObstacleGFX {
public:
    static void registerType(engine::TypeRegistry& types);

    void OnSpawn() override;
};

}  // namespace game
