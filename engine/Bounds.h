#pragma once
// An axis-aligned box in the physics plane: what a collider covers in world units.

#include <glm/common.hpp>
#include <glm/vec2.hpp>

namespace engine {

struct Bounds {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};

    [[nodiscard]] glm::vec2 center() const { return (min + max) * 0.5f; }
    [[nodiscard]] glm::vec2 size() const { return max - min; }
    // Half the size.
    [[nodiscard]] glm::vec2 extents() const { return (max - min) * 0.5f; }
    [[nodiscard]] bool contains(glm::vec2 point) const {
        return point.x >= min.x && point.x <= max.x && point.y >= min.y && point.y <= max.y;
    }
    [[nodiscard]] bool intersects(const Bounds& other) const {
        return min.x <= other.max.x && max.x >= other.min.x && min.y <= other.max.y && max.y >= other.min.y;
    }
    // The point of the box nearest to point: point itself when it lies inside.
    [[nodiscard]] glm::vec2 closestPoint(glm::vec2 point) const { return glm::clamp(point, min, max); }
    [[nodiscard]] Bounds encapsulate(const Bounds& other) const {
        return Bounds{glm::min(min, other.min), glm::max(max, other.max)};
    }
};

}  // namespace engine
