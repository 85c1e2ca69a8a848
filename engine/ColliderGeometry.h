#pragma once
// Internal to the physics files: a collider's shape taken through a 2D affine map into the parts Box2D is
// given (convex polygons, circles, segments), and the 2D map of a world matrix in the physics plane.

#include "engine/Bounds.h"
#include "engine/Collider.h"
#include "engine/PhysicsWorld.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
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

// A part's points, held in place: at most a convex polygon's eight (Box2D's limit), so that the parts of a
// collider rebuilt every frame (a platform that shrinks, a visual switched on) allocate nothing.
class PartPoints {
public:
    static constexpr std::size_t CAPACITY = 8;

    template <class It>
    void assign(It first, It last) {
        size_ = 0;
        for (; first != last && size_ < CAPACITY; ++first) {
            points_[size_++] = *first;
        }
    }
    void assign(std::initializer_list<glm::vec2> points) { assign(points.begin(), points.end()); }
    void clear() { size_ = 0; }
    [[nodiscard]] std::size_t size() const { return size_; }
    [[nodiscard]] glm::vec2& operator[](std::size_t i) { return points_[i]; }
    [[nodiscard]] const glm::vec2& operator[](std::size_t i) const { return points_[i]; }
    [[nodiscard]] glm::vec2* begin() { return points_.data(); }
    [[nodiscard]] glm::vec2* end() { return points_.data() + size_; }
    [[nodiscard]] const glm::vec2* begin() const { return points_.data(); }
    [[nodiscard]] const glm::vec2* end() const { return points_.data() + size_; }
    [[nodiscard]] const glm::vec2* data() const { return points_.data(); }
    friend bool operator==(const PartPoints& a, const PartPoints& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    std::array<glm::vec2, CAPACITY> points_{};
    std::size_t size_ = 0;
};

struct ShapePart {
    enum class Kind { Polygon, Circle, Segment };
    Kind kind = Kind::Polygon;
    PartPoints points;       // Polygon (convex), Segment (2)
    glm::vec2 center{0.0f};  // Circle
    float radius = 0.0f;
};

// The parts of the shape through the map; false when the map squeezes it to nothing (a zero scale).
bool shapeParts(const ColliderShape& shape, const Affine2& map, std::vector<ShapePart>& parts);

[[nodiscard]] Bounds partsBounds(const std::vector<ShapePart>& parts);

// What is wrong with a polygon as a convex Box2D polygon, if anything: at most eight points, finite, apart
// from their neighbours, turning one way, with an area. `at` is the first point concerned.
struct PolygonProblem {
    enum class Kind { None, TooFewPoints, TooManyPoints, NotANumber, PointsTooClose, NotConvex, NoArea };
    Kind kind = Kind::None;
    std::size_t at = 0;
};
[[nodiscard]] PolygonProblem convexPolygonProblem(std::span<const glm::vec2> points);
// The problem in words, shared with ColliderShape::fault.
std::optional<std::string> convexPolygonFault(std::span<const glm::vec2> points);

}  // namespace engine
