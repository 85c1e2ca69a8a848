/*
 * Hands the gravity particle copies back before the standard wall's own teardown, and switches off
 * the visual's colliders on request.
 */
#include "world/GravityFieldObstacle.h"

namespace game {

void GravityFieldObstacle::DestroySelf() {
    ParticleCopies.Release();
    StandardObstacle::DestroySelf();
}

void GravityFieldObstacle::disableVisualColliders() {
    for (engine::Collider* collider : Gfx().CollidersFromLeftToRight()) {
        collider->setEnabled(false);
    }
}

}  // namespace game
