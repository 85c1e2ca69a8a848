#pragma once
// Internal to the physics files: a collider's shape taken through a 2D affine map into the parts Box2D is
// given (convex polygons, circles, segments), and the 2D map of a world matrix in the physics plane.

#include "engine/Bounds.h"
#include "engine/Collider.h"
#include "engine/PhysicsWorld.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include <optional>
#include <string>
#include <vector>

namespace engine {

// p' = (a c; b d) p + (tx, ty)
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1;
    float tx = 0, ty = 0;

    [[nodiscard]] glm::vec2 apply(glm::vec2 p) const {
        return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
    }
    [[nodiscard]] glm::vec2 linear(glm::vec2 p) const { return {a * p.x + c * p.y, b * p.x + d * p.y}; }
};

// The world matrix seen in the plane.
[[nodiscard]] inline Affine2 planeAffine(const glm::mat4& m, PhysicsPlane plane) {
    if (plane == PhysicsPlane::XZ) {
        return Affine2{m[0][0], m[0][2], m[2][0], m[2][2], m[3][0], m[3][2]};
    }
    return Affine2{m[0][0], m[0][1], m[1][0], m[1][1], m[3][0], m[3][1]};
}

struct ShapePart {
    enum class Kind { Polygon, Circle, Segment };
    Kind kind = Kind::Polygon;
    std::vector<glm::vec2> points;  // Polygon (convex), Segment (2)
    glm::vec2 center{0.0f};         // Circle
    float radius = 0.0f;
};

// The parts of the shape through the map; false when the map squeezes it to nothing (a zero scale).
bool shapeParts(const ColliderShape& shape, const Affine2& map, std::vector<ShapePart>& parts);

[[nodiscard]] Bounds partsBounds(const std::vector<ShapePart>& parts);

// Shared with ColliderShape::fault.
std::optional<std::string> convexPolygonFault(const std::vector<glm::vec2>& points);

}  // namespace engine
