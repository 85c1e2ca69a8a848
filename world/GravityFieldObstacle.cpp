#include "world/GravityFieldObstacle.h"

#include "level/GravityParticles.h"

namespace game {

void GravityFieldObstacle::DestroySelf() {
    GravityParticles::Remove(*this);
    StandardObstacle::DestroySelf();
}

void GravityFieldObstacle::disableVisualColliders() {
    for (engine::Collider* collider : Gfx().CollidersFromLeftToRight()) {
        collider->setEnabled(false);
    }
}

}  // namespace game
