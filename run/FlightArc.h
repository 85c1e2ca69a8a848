#pragma once
// The sideways push that bends a pick-up's flight into an arc: perpendicular to its velocity, by
// side (-1..1) times the speed, stronger the closer it is to the ship (speed / (reference - distance)).
// The push stops at the reference distance and beyond it, and the divisor is kept at 1 or more, so a
// pick-up far off (a tall view) or passing the reference distance flies on instead of being flung.

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include <algorithm>

namespace game {

inline glm::vec3 bendFlight(glm::vec3 velocity, float side, float distance, float referenceDistance) {
    const float speed = glm::length(velocity);
    if (speed <= 0.0f || distance >= referenceDistance) {
        return velocity;
    }
    const glm::vec3 across = glm::cross(velocity / speed, glm::vec3(0.0f, 0.0f, 1.0f));
    return velocity + side * across * (speed / std::max(referenceDistance - distance, 1.0f));
}

}  // namespace game
