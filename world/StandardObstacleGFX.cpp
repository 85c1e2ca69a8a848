/*
 * Sets the gap of a two-part wall by moving its parts apart around the wall's own origin. Waking
 * checks the parts that content named and hands them to the base; setting the width reads them
 * back from there with their extents, so it needs a wall that has taken its parts.
 */
#include "world/StandardObstacleGFX.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"

#include <stdexcept>

namespace game {

void StandardObstacleGFX::registerType(engine::TypeRegistry& types) {
    auto type = types.component<StandardObstacleGFX>("StandardObstacleGFX");
    addPartsField(type);
}

void StandardObstacleGFX::awake() {
    takeParts("ObstacleWallHum");
}

void StandardObstacleGFX::takeParts(std::string ambientSound) {
    std::vector<engine::Collider*> colliders;
    for (const auto& part : parts) {
        colliders.push_back(part.get());
    }
    // The content check proves the paths; this, that they name two parts.
    if (colliders.size() != 2 || colliders[0] == nullptr || colliders[1] == nullptr) {
        throw std::logic_error("wall visual '" + gameObject().name() + "' needs its two parts");
    }
    setPartsOfTree(std::move(colliders), std::move(ambientSound));
}

float StandardObstacleGFX::HoleWidth() const {
    return props().HoleWidth;
}

void StandardObstacleGFX::setHoleWidth(float value) {
    // A negative width counts as 0, which makes the inner edges meet.
    props().HoleWidth = value < 0.0f ? 0.0f : value;
    const float hole = props().HoleWidth;
    engine::Transform& own = transform();
    const glm::quat rotation = own.rotation();
    // The wall stands unrotated while its parts are placed; leaving before the last line would
    // lose its rotation.
    own.setRotation(glm::quat(1, 0, 0, 0));
    const auto& colliders = CollidersFromLeftToRight();
    const auto& extents = ColliderExtentsFromLeftToRight();
    engine::Transform& left = colliders.at(0)->transform();
    engine::Transform& right = colliders.at(1)->transform();
    glm::vec3 l = left.localPosition();
    // With hole 4 and extents 3 and 5 the centres go to -5 and 7, the inner edges to -2 and 2.
    l.x = -extents.at(0).x - hole * 0.5f;
    left.setLocalPosition(l);
    glm::vec3 r = right.localPosition();
    r.x = hole * 0.5f + extents.at(1).x;
    right.setLocalPosition(r);
    own.setRotation(rotation);
}

}  // namespace game
