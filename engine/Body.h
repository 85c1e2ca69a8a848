#pragma once
// A 2D rigid body on an object; the colliders on the object and its children belong to it.
//   Static     never moves by itself.
//   Kinematic  moves by its transform (set by the game every frame) or by its velocity; not pushed.
//   Dynamic    simulated: gravity (times gravityScale), forces and solid contacts move it, and the physics
//              step writes its position and rotation back to the transform.
// A collider under a Body counts as a body's collider for trigger contacts; one without is static.

#include "engine/Component.h"

#include <glm/vec2.hpp>

class b2Body;

namespace engine {

class PhysicsWorld;
class TypeRegistry;

enum class BodyType { Static, Kinematic, Dynamic };

class Body final : public Component {
public:
    explicit Body(BodyType type = BodyType::Kinematic);
    ~Body() override;

    [[nodiscard]] BodyType type() const { return type_; }
    void setType(BodyType type);

    // World units per second in the physics plane, degrees per second.
    [[nodiscard]] glm::vec2 velocity() const;
    void setVelocity(glm::vec2 velocity);
    [[nodiscard]] float angularVelocity() const;
    void setAngularVelocity(float degreesPerSecond);
    // Dynamic bodies only; ignored otherwise.
    void addForce(glm::vec2 force);
    void addImpulse(glm::vec2 impulse);
    [[nodiscard]] float mass() const;

    float gravityScale = 1.0f;
    float linearDamping = 0.0f;
    bool fixedRotation = false;

    // Content: "Body" with "bodyType" (Static, Kinematic, Dynamic; "type" names the component), "velocity",
    // "angularVelocity", "gravityScale", "linearDamping", "fixedRotation".
    static void registerType(TypeRegistry& types);

    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsWorld;
    friend class Collider;

    BodyType type_;
    glm::vec2 velocity_{0.0f};
    float angularVelocity_ = 0.0f;
    PhysicsWorld* world_ = nullptr;
    b2Body* body_ = nullptr;           // dynamic bodies only, while enabled
    bool placed_ = false;              // in the world (enabled on an active object)
    glm::vec2 writtenPosition_{0.0f};  // the pose the last step wrote to the transform (dynamic)
    float writtenAngle_ = 0.0f;
};

}  // namespace engine
