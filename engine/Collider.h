#pragma once
// A 2D collider: a shape on an object that follows the object's transform (position, rotation, scale and
// mirroring) in the physics step. It belongs to the nearest Body on its object or above it; a collider
// without one is static (it may still be moved by its transform, as obstacles are). The body is looked
// for when the collider comes into the world (enabled) and when a body above it comes or goes; a
// collider re-parented under another body keeps the one it had until it is enabled again.
//
// Contacts reach the components of the collider's object and, when the Body sits on another object, of
// the body's object too: onTriggerEnter/Stay/Exit when either collider is a trigger, onCollisionEnter/
// Stay/Exit for two solid ones. A trigger contact needs at least one of the two colliders under a Body; a
// solid one needs a dynamic body on one side (a kinematic wall does not collide with a static one).
//
// Shapes are in the object's local space, around offset:
//   Box (size), Circle (radius), Capsule (size; round at the ends of its longer side),
//   Polygon (3 to 8 points, convex, either winding), Edge (2 or more points, an open line).
// setShape throws std::invalid_argument for a degenerate shape (a size or radius not above zero, points
// that are too close, too many or not convex). A transform that scales a valid shape down to nothing
// makes the collider take part in nothing until it grows back.

#include "engine/Bounds.h"
#include "engine/Component.h"
#include "engine/SlotId.h"

#include <glm/vec2.hpp>

#include <optional>
#include <string>
#include <vector>

class b2Body;
class b2Fixture;

namespace engine {

class Body;
class PhysicsWorld;
class TypeRegistry;
using ColliderId = SlotId<class Collider>;

struct ColliderShape {
    enum class Kind { Box, Circle, Capsule, Polygon, Edge };

    Kind kind = Kind::Box;
    glm::vec2 size{1.0f};           // Box, Capsule
    float radius = 0.5f;            // Circle
    std::vector<glm::vec2> points;  // Polygon, Edge
    glm::vec2 offset{0.0f};

    [[nodiscard]] static ColliderShape box(glm::vec2 size, glm::vec2 offset = {});
    [[nodiscard]] static ColliderShape circle(float radius, glm::vec2 offset = {});
    [[nodiscard]] static ColliderShape capsule(glm::vec2 size, glm::vec2 offset = {});
    [[nodiscard]] static ColliderShape polygon(std::vector<glm::vec2> points, glm::vec2 offset = {});
    [[nodiscard]] static ColliderShape edge(std::vector<glm::vec2> points, glm::vec2 offset = {});

    // Why the shape cannot be built ("polygon has 9 points; at most 8"), or nothing when it can.
    [[nodiscard]] std::optional<std::string> fault() const;
};

class Collider final : public Component {
public:
    explicit Collider(ColliderShape shape = {}, bool trigger = false);
    ~Collider() override;

    [[nodiscard]] ColliderId id() const { return id_; }

    /* SHAPE */
    [[nodiscard]] const ColliderShape& shape() const { return shape_; }
    void setShape(const ColliderShape& shape);  // throws std::invalid_argument (see above)
    // Box size, kept with the rest of the shape (a laser beam's width follows its hole).
    void setSize(glm::vec2 size);
    void setOffset(glm::vec2 offset);
    [[nodiscard]] bool isTrigger() const { return trigger_; }
    void setTrigger(bool trigger);
    // Material of solid contacts; density gives a dynamic body its mass.
    float density = 1.0f;
    float friction = 0.4f;
    float restitution = 0.0f;

    /* QUERIES (use the current transform, also between physics steps) */
    // The world box around the shape. A disabled collider has bounds too.
    [[nodiscard]] Bounds bounds() const;
    // True when the point (physics plane) lies inside the shape.
    [[nodiscard]] bool overlapPoint(glm::vec2 point) const;
    // True when the two touched each other at the last physics step (a contact that has begun and not
    // ended). Asymmetric neither in trigger nor in solid contacts.
    [[nodiscard]] bool isTouching(const Collider& other) const;
    // The body this collider belongs to: the nearest enabled Body on its object or a parent; nullptr
    // when static.
    [[nodiscard]] Body* attachedBody() const;

    // Content: "Collider" with "shape" (a ColliderShape: kind Box, Circle, Capsule, Polygon or Edge, size,
    // radius, points, offset), "isTrigger", "density", "friction", "restitution". A degenerate shape is a
    // load error naming the file and the place.
    static void registerType(TypeRegistry& types);

    /* LIFECYCLE */
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class PhysicsWorld;

    void rebuild();  // the world remakes the fixtures with the new shape, when in it

    ColliderShape shape_;
    bool trigger_ = false;
    ColliderId id_;
    PhysicsWorld* world_ = nullptr;

    // Kept by PhysicsWorld while the collider takes part (enabled on an active object).
    struct Placement {
        float a = 1, b = 0, c = 0, d = 1;  // the 2x2 map baked into the fixtures (column-major)
        float tx = 0, ty = 0;              // and its offset, in the frame of the body
    };
    b2Body* body_ = nullptr;  // its own Box2D body, or the dynamic Body's
    bool ownsBody_ = false;
    Body* attached_ = nullptr;  // the Body it was placed under
    std::vector<b2Fixture*> fixtures_;
    Placement baked_;
    bool collapsed_ = false;  // scaled down to nothing: no fixtures until it grows back
    int layer_ = 0;           // the object's layer the filter last saw
};

}  // namespace engine
