#include "world/GravityFieldObstacle.h"

namespace game {

void GravityFieldObstacle::disableVisualColliders() {
    for (engine::Collider* collider : Gfx().CollidersFromLeftToRight()) {
        collider->setEnabled(false);
    }
}

}  // namespace game
