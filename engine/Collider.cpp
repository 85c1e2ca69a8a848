/*
 * Keeps a collider's shape valid and in step with the physics world, and turns shapes into
 * world-space parts. A shape passes fault before it is stored, and a placed collider is then
 * reshaped in the world. awake must run before onEnable, because it sets the world_ that the later
 * callbacks use without a test. shapeParts maps a local shape into convex polygons, circles and
 * segments; bounds and overlapPoint work on those parts instead of the shape itself.
 */
#include "engine/Collider.h"

#include "engine/Body.h"
#include "engine/ColliderGeometry.h"
#include "engine/GameObject.h"
#include "engine/PhysicsWorld.h"
#include "engine/TypeRegistry.h"

#include <box2d/box2d.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace engine {

namespace {

bool finite(glm::vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Positive when b points anticlockwise of a, negative when clockwise, 0 when they are parallel;
// the turn and side tests below rest on that sign.
float cross(glm::vec2 a, glm::vec2 b) {
    return a.x * b.y - a.y * b.x;
}

}  // namespace

ColliderShape ColliderShape::box(glm::vec2 size, glm::vec2 offset) {
    ColliderShape s;
    s.kind = Kind::Box;
    s.size = size;
    s.offset = offset;
    return s;
}

ColliderShape ColliderShape::circle(float radius, glm::vec2 offset) {
    ColliderShape s;
    s.kind = Kind::Circle;
    s.radius = radius;
    s.offset = offset;
    return s;
}

ColliderShape ColliderShape::capsule(glm::vec2 size, glm::vec2 offset) {
    ColliderShape s;
    s.kind = Kind::Capsule;
    s.size = size;
    s.offset = offset;
    return s;
}

ColliderShape ColliderShape::polygon(std::vector<glm::vec2> points, glm::vec2 offset) {
    ColliderShape s;
    s.kind = Kind::Polygon;
    s.points = std::move(points);
    s.offset = offset;
    return s;
}

ColliderShape ColliderShape::edge(std::vector<glm::vec2> points, glm::vec2 offset) {
    ColliderShape s;
    s.kind = Kind::Edge;
    s.points = std::move(points);
    s.offset = offset;
    return s;
}

// buildShapeParts refuses polygons above CAPACITY, so it must equal the limit that
// convexPolygonProblem applies.
static_assert(PartPoints::CAPACITY == static_cast<std::size_t>(b2_maxPolygonVertices));

// Walks the corners and asks that each turns the same way, in either winding, stopping at the
// first problem. The square (0,0), (1,0), (1,1), (0,1) turns by +1 four times and sums area to 2,
// twice its real area, hence the 0.5 below.
PolygonProblem convexPolygonProblem(std::span<const glm::vec2> points) {
    using Kind = PolygonProblem::Kind;
    const std::size_t n = points.size();
    if (n < 3) {
        return {Kind::TooFewPoints};
    }
    if (n > static_cast<std::size_t>(b2_maxPolygonVertices)) {
        return {Kind::TooManyPoints};
    }
    float area = 0.0f;
    int sign = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 p = points[i];
        const glm::vec2 q = points[(i + 1) % n];
        const glm::vec2 r = points[(i + 2) % n];
        if (!finite(p)) {
            return {Kind::NotANumber, i};
        }
        if (glm::length(q - p) <= b2_linearSlop) {
            return {Kind::PointsTooClose, i};
        }
        const float turn = cross(q - p, r - q);
        const int s = turn > 0 ? 1 : (turn < 0 ? -1 : 0);
        // An s of 0 means three points in a line, which is refused along with a turn against the
        // others.
        if (s == 0 || (sign != 0 && s != sign)) {
            return {Kind::NotConvex, i};
        }
        sign = s;
        area += cross(p, q);
    }
    if (std::abs(area) * 0.5f <= b2_epsilon) {
        return {Kind::NoArea};
    }
    return {};
}

std::optional<std::string> convexPolygonFault(std::span<const glm::vec2> points) {
    const PolygonProblem problem = convexPolygonProblem(points);
    const std::size_t n = points.size();
    switch (problem.kind) {
        case PolygonProblem::Kind::None:
            return std::nullopt;
        case PolygonProblem::Kind::TooFewPoints:
            return fmt::format("polygon has {} points; at least 3", n);
        case PolygonProblem::Kind::TooManyPoints:
            return fmt::format("polygon has {} points; at most {}", n, b2_maxPolygonVertices);
        case PolygonProblem::Kind::NotANumber:
            return fmt::format("polygon point {} is not a number", problem.at);
        case PolygonProblem::Kind::PointsTooClose:
            return fmt::format("polygon points {} and {} are too close", problem.at, (problem.at + 1) % n);
        case PolygonProblem::Kind::NotConvex:
            return std::string("polygon is not convex");
        case PolygonProblem::Kind::NoArea:
            return std::string("polygon has no area");
    }
    return std::nullopt;
}

// Returns the first fault as text, or nothing for a usable shape. Apart from the offset it tests
// only the fields the kind uses, so a circle with a zero size passes.
std::optional<std::string> ColliderShape::fault() const {
    if (!finite(offset)) {
        return std::string("offset is not a number");
    }
    switch (kind) {
        case Kind::Box:
        case Kind::Capsule:
            if (!finite(size) || !(size.x > 0.0f) || !(size.y > 0.0f)) {
                return fmt::format("{} size must be above 0 (got {} x {})",
                                   kind == Kind::Box ? "box" : "capsule", size.x, size.y);
            }
            return std::nullopt;
        case Kind::Circle:
            if (!std::isfinite(radius) || !(radius > 0.0f)) {
                return fmt::format("circle radius must be above 0 (got {})", radius);
            }
            return std::nullopt;
        case Kind::Polygon:
            return convexPolygonFault(points);
        case Kind::Edge:
            if (points.size() < 2) {
                return fmt::format("edge has {} points; at least 2", points.size());
            }
            // An edge is an open line: neighbours must be apart, but the last point may meet the
            // first to close a loop.
            for (std::size_t i = 0; i < points.size(); ++i) {
                if (!finite(points[i])) {
                    return fmt::format("edge point {} is not a number", i);
                }
                if (i > 0 && glm::length(points[i] - points[i - 1]) <= b2_linearSlop) {
                    return fmt::format("edge points {} and {} are too close", i - 1, i);
                }
            }
            return std::nullopt;
    }
    return std::string("unknown shape kind");
}

Collider::Collider(ColliderShape shape, bool trigger) : trigger_(trigger) {
    setShape(shape);
}

Collider::~Collider() {
    // Both are set in awake, so a collider that never got that far has nothing to take out of the
    // world.
    if (world_ != nullptr && id_.valid()) {
        world_->unregisterCollider(*this);
    }
}

// The check comes before the assignment: after a throw the old shape is still stored and still in
// the world. setSize and setOffset rely on this by changing a copy and sending it through here.
void Collider::setShape(const ColliderShape& shape) {
    if (const auto fault = shape.fault()) {
        throw std::invalid_argument("Collider: " + *fault);
    }
    shape_ = shape;
    rebuild();
}

void Collider::setSize(glm::vec2 size) {
    // Only boxes and capsules read size; on the other kinds it is stored without effect on the
    // geometry.
    ColliderShape next = shape_;
    next.size = size;
    setShape(std::move(next));
}

void Collider::setOffset(glm::vec2 offset) {
    ColliderShape next = shape_;
    next.offset = offset;
    setShape(std::move(next));
}

void Collider::setTrigger(bool trigger) {
    if (trigger_ == trigger) {
        return;
    }
    trigger_ = trigger;
    // A trigger may need another kind of Box2D body: take it out and put it back.
    if (world_ != nullptr && body_ != nullptr) {
        world_->remove(*this);
        world_->place(*this);
    }
}

void Collider::rebuild() {
    if (world_ != nullptr && body_ != nullptr) {
        world_->reshape(*this);
    }
}

// Searches from the collider's own object upwards, so the nearest Body wins. One that is not
// placed is passed over and the search goes on above it; null means none was found.
Body* Collider::attachedBody() const {
    for (const Transform* t = &transform(); t != nullptr; t = t->parent()) {
        if (Body* body = t->gameObject().getComponent<Body>(); body != nullptr && body->placed_) {
            return body;
        }
    }
    return nullptr;
}

bool Collider::isTouching(const Collider& other) const {
    return world_ != nullptr && world_->isTouching(*this, other);
}

void Collider::awake() {
    world_ = &gameObject().engine().physics();
    id_ = world_->registerCollider(*this);
}

void Collider::onEnable() {
    world_->place(*this);
}

void Collider::onDisable() {
    world_->remove(*this);
}

void Collider::onDestroy() {
    world_->unregisterCollider(*this);
}

namespace {

// Writes parts from index used onwards and moves used past those that are kept. False means no
// usable part was made, as when the map shrinks the shape to nothing.
bool buildShapeParts(const ColliderShape& shape, const Affine2& map, std::vector<ShapePart>& parts,
                     std::size_t& used) {
    // Parts already in the list are written over, their point lists reused, so a caller that keeps its
    // list allocates nothing once it has seen the shape.
    const auto next = [&]() -> ShapePart& {
        // emplace_back may move the list, so a reference from here holds only until the next call;
        // each helper finishes its part before another is asked for.
        if (used == parts.size()) {
            parts.emplace_back();
        }
        return parts[used++];
    };
    const auto polygon = [&](const auto& points, glm::vec2 shift) {
        if (points.size() > PartPoints::CAPACITY) {
            return false;  // refused by the shape's own check; never cut short
        }
        ShapePart& part = next();
        part.kind = ShapePart::Kind::Polygon;
        part.points.assign(points.begin(), points.end());
        // The shift comes first, in local units, so scale and rotation act on the offset too.
        for (glm::vec2& p : part.points) {
            p = map.apply(p + shift);
        }
        part.center = glm::vec2(0.0f);
        part.radius = 0.0f;
        // Checked again after mapping: a scale of 0 on one axis turns a good polygon into a line.
        // --used then gives the slot back.
        if (convexPolygonProblem({part.points.data(), part.points.size()}).kind !=
            PolygonProblem::Kind::None) {
            --used;
            return false;
        }
        return true;
    };
    // A circle stays a circle: a stretched one takes the larger stretch, as a round collider would.
    const float stretch =
        std::max(glm::length(glm::vec2(map.a, map.b)), glm::length(glm::vec2(map.c, map.d)));
    const auto circle = [&](glm::vec2 center, float radius) {
        const float r = radius * stretch;
        // A radius of 0.5 under stretches of 2 and 3 becomes 1.5. The negated test refuses NaN
        // along with radii that are too small.
        if (!(r > b2_linearSlop)) {
            return false;
        }
        ShapePart& part = next();
        part.kind = ShapePart::Kind::Circle;
        part.points.clear();
        part.center = map.apply(center);
        part.radius = r;
        return true;
    };
    const auto box = [&](glm::vec2 center, glm::vec2 half) {
        const std::array<glm::vec2, 4> corners = {
            center + glm::vec2(-half.x, -half.y), center + glm::vec2(half.x, -half.y),
            center + glm::vec2(half.x, half.y), center + glm::vec2(-half.x, half.y)};
        return polygon(corners, glm::vec2(0.0f));
    };
    const glm::vec2 o = shape.offset;
    switch (shape.kind) {
        case ColliderShape::Kind::Box:
            return box(o, shape.size * 0.5f);
        case ColliderShape::Kind::Circle:
            return circle(o, shape.radius);
        case ColliderShape::Kind::Capsule: {
            // Two end circles and a box between them. A 1 x 3 capsule is vertical with r = 0.5 and
            // reach = 1.5 - 0.5 = 1: circles at o + (0, 1) and o - (0, 1), and a box of half size
            // (0.5, 1). At 2 x 2 reach is 0 and one circle is the whole shape.
            const bool vertical = shape.size.y >= shape.size.x;
            const float r = (vertical ? shape.size.x : shape.size.y) * 0.5f;
            const float reach = (vertical ? shape.size.y : shape.size.x) * 0.5f - r;
            const glm::vec2 axis = vertical ? glm::vec2(0, 1) : glm::vec2(1, 0);
            // Both ends share one radius, so if this circle is refused the other would be too.
            // Past this point a part exists, and a box flattened by the map may drop out without
            // failing the capsule.
            if (!circle(o + axis * reach, r)) {
                return false;
            }
            if (reach > b2_linearSlop) {
                circle(o - axis * reach, r);
                box(o, vertical ? glm::vec2(r, reach) : glm::vec2(reach, r));
            }
            return true;
        }
        case ColliderShape::Kind::Polygon:
            return polygon(shape.points, o);
        case ColliderShape::Kind::Edge:
            // Each neighbouring pair becomes its own segment, so 4 points give up to 3 parts.
            // Pairs the map brings too close are left out, and the shape fails only when none
            // remain.
            for (std::size_t i = 1; i < shape.points.size(); ++i) {
                const glm::vec2 p = map.apply(shape.points[i - 1] + o);
                const glm::vec2 q = map.apply(shape.points[i] + o);
                if (glm::length(q - p) > b2_linearSlop) {
                    ShapePart& part = next();
                    part.kind = ShapePart::Kind::Segment;
                    part.points.assign({p, q});
                    part.center = glm::vec2(0.0f);
                    part.radius = 0.0f;
                }
            }
            return used > 0;
    }
    return false;
}

}  // namespace

bool shapeParts(const ColliderShape& shape, const Affine2& map, std::vector<ShapePart>& parts) {
    std::size_t used = 0;
    const bool made = buildShapeParts(shape, map, parts, used);
    // Cuts off parts left from an earlier, larger shape: a list of 3 from a capsule shrinks to 1
    // for a circle. On failure used is 0 and the list comes back empty.
    parts.resize(used);
    return made;
}

Bounds partsBounds(const std::vector<ShapePart>& parts) {
    // Starts inside out so that the first part sets the box. An empty list returns it that way, so
    // bounds checks shapeParts first.
    Bounds box{glm::vec2(INFINITY), glm::vec2(-INFINITY)};
    for (const ShapePart& part : parts) {
        if (part.kind == ShapePart::Kind::Circle) {
            box = box.encapsulate(Bounds{part.center - part.radius, part.center + part.radius});
        } else {
            for (const glm::vec2 p : part.points) {
                box = box.encapsulate(Bounds{p, p});
            }
        }
    }
    return box;
}

namespace {

// Without a world, as before awake, the XY plane is assumed.
Affine2 worldMap(const Collider& collider, const PhysicsWorld* world) {
    return planeAffine(collider.transform().localToWorldMatrix(),
                       world != nullptr ? world->plane() : PhysicsPlane::XY);
}

}  // namespace

Bounds Collider::bounds() const {
    const Affine2 map = worldMap(*this, world_);
    // Kept between calls (game logic runs on one thread): the ship asks for bounds every frame it touches.
    static thread_local std::vector<ShapePart> parts;
    if (!shapeParts(shape_, map, parts)) {
        // A shape with no usable part still has a place, so its bounds are a box without size at
        // the mapped offset.
        const glm::vec2 at = map.apply(shape_.offset);
        return Bounds{at, at};
    }
    return partsBounds(parts);
}

bool Collider::overlapPoint(glm::vec2 point) const {
    std::vector<ShapePart> parts;
    if (!shapeParts(shape_, worldMap(*this, world_), parts)) {
        return false;
    }
    for (const ShapePart& part : parts) {
        if (part.kind == ShapePart::Kind::Circle) {
            if (glm::length(point - part.center) <= part.radius) {
                return true;
            }
        } else if (part.kind == ShapePart::Kind::Polygon) {
            // Inside means on the same side of every edge, in either winding. For the unit square
            // and (2, 0.5) the bottom edge gives +0.5 and the right edge -1, so the loop stops
            // with false. A side of 0 decides nothing, so border points count as inside. Segments
            // have no inside and are skipped.
            int sign = 0;
            bool inside = true;
            for (std::size_t i = 0; i < part.points.size() && inside; ++i) {
                const glm::vec2 p = part.points[i];
                const glm::vec2 q = part.points[(i + 1) % part.points.size()];
                const float side = cross(q - p, point - p);
                const int s = side > 0 ? 1 : (side < 0 ? -1 : 0);
                if (s != 0) {
                    inside = sign == 0 || s == sign;
                    sign = s;
                }
            }
            if (inside) {
                return true;
            }
        }
    }
    return false;
}

// A shape is read whole and checked whole: its fields only make sense together.
template <>
struct FieldTraits<ColliderShape> {
    using AsStructure = FieldTraits<ColliderShape, int>;
    static constexpr FieldKind kind = FieldKind::Struct;
    static std::string typeName(const TypeRegistry& registry) { return AsStructure::typeName(registry); }
    static ColliderShape read(const Value& value, ContentReader& reader) {
        ColliderShape shape = AsStructure::read(value, reader);
        if (const auto fault = shape.fault()) {
            reader.fail(*fault);
        }
        return shape;
    }
    static Value write(const ColliderShape& shape) { return AsStructure::write(shape); }
};

// Has to follow the FieldTraits specialisation above, which must be declared before its first use.
// shape and isTrigger go through their setters and so reach a placed collider; density, friction
// and restitution are registered as plain fields with no setter.
void Collider::registerType(TypeRegistry& types) {
    types.enumeration<ColliderShape::Kind>("ColliderShapeKind", {{"Box", ColliderShape::Kind::Box},
                                                                 {"Circle", ColliderShape::Kind::Circle},
                                                                 {"Capsule", ColliderShape::Kind::Capsule},
                                                                 {"Polygon", ColliderShape::Kind::Polygon},
                                                                 {"Edge", ColliderShape::Kind::Edge}});
    types.structure<ColliderShape>("ColliderShape")
        .field("kind", &ColliderShape::kind)
        .field("size", &ColliderShape::size)
        .field("radius", &ColliderShape::radius)
        .field("points", &ColliderShape::points)
        .field("offset", &ColliderShape::offset);
    types.component<Collider>("Collider")
        .property("shape", &Collider::shape, &Collider::setShape)
        .property("isTrigger", &Collider::isTrigger, &Collider::setTrigger)
        .field("density", &Collider::density)
        .field("friction", &Collider::friction)
        .field("restitution", &Collider::restitution);
}

// A null other makes this, and otherTag through it, throw logic_error instead of forming a
// reference from nothing.
GameObject& Contact::otherObject() const {
    if (other == nullptr) {
        throw std::logic_error("Contact: the other collider no longer exists");
    }
    return other->gameObject();
}

const std::string& Contact::otherTag() const {
    return otherObject().tag();
}

}  // namespace engine
