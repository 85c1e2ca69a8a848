/*
 * Releases the particle copies before the spear's own teardown, and switches off colliders: this
 * obstacle's own, or those of its neighbours in a composite segment up to a given height.
 */
#include "world/GravitySpearObstacle.h"

#include "engine/Transform.h"
#include "level/ManyInOneSegment.h"

namespace game {

namespace {

void disableColliders(ObstacleBase& obstacle) {
    for (engine::Collider* collider : obstacle.Gfx().CollidersFromLeftToRight()) {
        collider->setEnabled(false);
    }
}

}  // namespace

void GravitySpearObstacle::DestroySelf() {
    ParticleCopies.Release();
    SpearObstacle::DestroySelf();
}

void GravitySpearObstacle::disableVisualColliders() {
    disableColliders(*this);
}

void GravitySpearObstacle::disableSegmentCollidersAtOrBelow(float height) {
    // The spawner binds the obstacles of a composite to the composite; its sub-segment knows it too.
    auto* composite = dynamic_cast<ManyInOneSegment*>(Segment);
    if (composite == nullptr && GetDirectSegment() != nullptr) {
        composite = dynamic_cast<ManyInOneSegment*>(GetDirectSegment()->ParentManyInOne);
    }
    // Outside a composite, or in one that does not ask for this, the neighbours keep their
    // colliders.
    if (composite == nullptr || !composite->DisableCollidersOnSideGravitation()) {
        return;
    }
    for (ObstacleBase* obstacle : composite->Obstacles) {
        // The limit is inclusive and in the space of transform().position(): at height 3,
        // obstacles at y 1 and 3 lose their colliders and one at 3.5 keeps them.
        if (obstacle != this && obstacle != nullptr && obstacle->hasProps() &&
            obstacle->transform().position().y <= height) {
            disableColliders(*obstacle);
        }
    }
}

}  // namespace game
