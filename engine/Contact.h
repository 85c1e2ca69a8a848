#pragma once
// What the physics step tells a component about a contact, and what a ray cast finds.

#include <glm/vec2.hpp>

#include <string>

namespace engine {

class Collider;
class GameObject;

// One side's view of a contact between two colliders: collider is the one on (or under the body of) the
// object being told, other is the one it touches. Both live for the whole callback; keep neither past it
// (an ObjectId of otherObject() can be kept).
struct Contact {
    Collider* collider = nullptr;
    Collider* other = nullptr;
    bool trigger = false;  // one of the two is a trigger

    [[nodiscard]] GameObject& otherObject() const;
    [[nodiscard]] const std::string& otherTag() const;
};

struct RaycastHit {
    Collider* collider = nullptr;
    glm::vec2 point{0.0f};
    glm::vec2 normal{0.0f};
    float distance = 0.0f;  // from the ray's origin, in world units
    float fraction = 0.0f;  // of the cast's length
};

}  // namespace engine
