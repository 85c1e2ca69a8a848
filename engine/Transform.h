#pragma once
// Where an object is: a position, a rotation and a scale relative to its parent, and the parent and
// children links of the scene hierarchy. World values are the parent's world transform applied to the
// local translation * rotation * scale (TRS). The world matrix is kept until the object or one of its parents
// changes: physics, drawing and the game read it far more often than things move.
//
// Axes: x right, y up, z forward. Rotations are quaternions, so a 180-degree turn about the up axis
// mirrors an object left to right, as a flat sprite turned around shows its back. Euler angles are in
// degrees, applied z first, then x, then y, and read back in [0, 360).

#include "engine/Component.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstddef>
#include <string_view>
#include <vector>

namespace engine {

class Transform final : public Component {
public:
    /* HIERARCHY */
    [[nodiscard]] Transform* parent() const { return parent_; }
    // nullptr makes the object a root. With worldPositionStays the world position, rotation and scale are
    // kept (the local values change); without it the local values are kept. Throws std::invalid_argument
    // for a parent that is the object itself or below it, std::logic_error while either is torn down.
    void setParent(Transform* parent, bool worldPositionStays = true);
    [[nodiscard]] const std::vector<Transform*>& children() const { return children_; }
    [[nodiscard]] std::size_t childCount() const { return children_.size(); }
    [[nodiscard]] Transform& child(std::size_t index) const { return *children_.at(index); }
    // Moves it behind its siblings (drawn and laid out after them); nothing for a root.
    void setAsLastSibling();
    [[nodiscard]] Transform& root();
    [[nodiscard]] const Transform& root() const;
    // True when ancestor is this transform or one of its parents.
    [[nodiscard]] bool isChildOf(const Transform& ancestor) const;
    // A descendant by path of child names ("Panel/Button"); nullptr when there is none.
    [[nodiscard]] Transform* find(std::string_view path) const;

    /* LOCAL */
    [[nodiscard]] glm::vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(glm::vec3 position) {
        localPosition_ = position;
        invalidateWorld();
    }
    [[nodiscard]] glm::quat localRotation() const { return localRotation_; }
    void setLocalRotation(glm::quat rotation);
    [[nodiscard]] glm::vec3 localScale() const { return localScale_; }
    void setLocalScale(glm::vec3 scale) {
        localScale_ = scale;
        invalidateWorld();
    }
    [[nodiscard]] glm::vec3 localEulerAngles() const;
    void setLocalEulerAngles(glm::vec3 degrees);

    /* WORLD */
    [[nodiscard]] glm::vec3 position() const;
    void setPosition(glm::vec3 position);
    [[nodiscard]] glm::quat rotation() const;
    void setRotation(glm::quat rotation);
    [[nodiscard]] glm::vec3 eulerAngles() const;
    void setEulerAngles(glm::vec3 degrees);
    // The world scale as the product of the local scales up the chain (exact unless a parent is both
    // rotated and scaled unevenly, when no single scale vector describes the result).
    [[nodiscard]] glm::vec3 lossyScale() const;

    [[nodiscard]] glm::mat4 localToWorldMatrix() const;
    [[nodiscard]] glm::mat4 worldToLocalMatrix() const;
    [[nodiscard]] glm::vec3 transformPoint(glm::vec3 local) const;
    [[nodiscard]] glm::vec3 inverseTransformPoint(glm::vec3 world) const;
    // Directions are rotated only, neither scaled nor moved.
    [[nodiscard]] glm::vec3 transformDirection(glm::vec3 local) const;
    [[nodiscard]] glm::vec3 inverseTransformDirection(glm::vec3 world) const;
    [[nodiscard]] glm::vec3 right() const;
    [[nodiscard]] glm::vec3 up() const;
    [[nodiscard]] glm::vec3 forward() const;

    // Quaternion from Euler angles in degrees (z, then x, then y) and back.
    [[nodiscard]] static glm::quat fromEulerDegrees(glm::vec3 degrees);
    [[nodiscard]] static glm::vec3 toEulerDegrees(glm::quat rotation);

private:
    friend class GameObject;
    friend class Engine;

    void detachFromParent();
    // A kept world matrix means the parents' are kept too, so a change stops at the first object below it
    // whose matrix is already out of date.
    void invalidateWorld() {
        if (worldValid_) {
            invalidateBelow();
        }
    }
    void invalidateBelow();

    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    mutable glm::mat4 world_{1.0f};
    mutable bool worldValid_ = false;
};

}  // namespace engine
