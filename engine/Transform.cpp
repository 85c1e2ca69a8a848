/*
 * Holds an object's place in the hierarchy and converts between local and world space. Local
 * position, rotation and scale are what is stored; world values are worked out through the chain
 * of parents, and only the world matrix is cached. Whatever changes a local value or the parent
 * must therefore call invalidateWorld, or points would be converted with an old matrix.
 */
#include "engine/Transform.h"

#include "engine/GameObject.h"
#include "engine/RectTransform.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat3x3.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace engine {

namespace {

// Brings an angle into 0 up to but not including 360: -30 gives 330 and 725 gives 5.
float wrapDegrees(float degrees) {
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0.0f) {
        wrapped += 360.0f;
    }
    // fmod of a value just below 0 can round back up to 360.
    return wrapped >= 360.0f ? 0.0f : wrapped;
}

}  // namespace

// Turns about z first, then x, then y, as the rightmost factor acts first. toEulerDegrees takes
// apart this same order, so the two must change together.
glm::quat Transform::fromEulerDegrees(glm::vec3 degrees) {
    const glm::vec3 r = glm::radians(degrees);
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

// The angles describe the same rotation but need not be the ones it was made from: (100, 0, 0)
// comes back as (80, 180, 180), since asin keeps x within 90 degrees of level.
glm::vec3 Transform::toEulerDegrees(glm::quat rotation) {
    // R = Ry * Rx * Rz; glm matrices are indexed [column][row].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
    // This matrix entry is -sin(x). Rounding can push it just past 1, where asin would give NaN,
    // hence the clamp.
    const float x = std::asin(std::clamp(-m[2][1], -1.0f, 1.0f));
    float y = 0;
    float z = 0;
    // Both atan2 calls use entries multiplied by cos(x), which carry no usable angle when it is
    // near 0.
    if (std::abs(std::cos(x)) > 1e-6f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: y and z turn about the same axis; all of it is put in y.
        y = std::atan2(-m[0][2], m[0][0]);
    }
    return {wrapDegrees(glm::degrees(x)), wrapDegrees(glm::degrees(y)), wrapDegrees(glm::degrees(z))};
}

Transform& Transform::root() {
    Transform* top = this;
    while (top->parent_ != nullptr) {
        top = top->parent_;
    }
    return *top;
}

const Transform& Transform::root() const {
    return const_cast<Transform*>(this)->root();
}

// A transform counts as a child of itself here, which setParent relies on to refuse an object as
// its own parent.
bool Transform::isChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t != nullptr; t = t->parent_) {
        if (t == &ancestor) {
            return true;
        }
    }
    return false;
}

// Each step takes the first direct child with that name and does not go back to try a later one of
// the same name. An empty path gives nullptr; a slash at the end is ignored.
Transform* Transform::find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        const Transform* next = nullptr;
        for (const Transform* child : at->children_) {
            if (child->gameObject().name() == name) {
                next = child;
                break;
            }
        }
        if (next == nullptr) {
            return nullptr;
        }
        at = next;
    }
    return at == this ? nullptr : const_cast<Transform*>(at);
}

// Children build their world matrix on this one, so they go out of date with it.
void Transform::invalidateBelow() {
    worldValid_ = false;
    for (Transform* child : children_) {
        child->invalidateWorld();
    }
}

// Leaves the world matrix cache alone; setParent invalidates it once the new parent is set.
void Transform::detachFromParent() {
    if (parent_ != nullptr) {
        std::erase(parent_->children_, this);
        parent_ = nullptr;
    }
}

void Transform::setAsLastSibling() {
    if (parent_ == nullptr) {
        return;
    }
    std::vector<Transform*>& siblings = parent_->children_;
    const auto at = std::find(siblings.begin(), siblings.end(), this);
    if (at != siblings.end()) {
        // Moves this one to the end and keeps the others in order: B in A, B, C, D gives A, C, D,
        // B.
        std::rotate(at, at + 1, siblings.end());
    }
}

// With worldPositionStays the local values are recomputed to keep the object where it is; without
// it they are kept and the object moves with its new parent. The checks come before any link
// changes, so a refused call leaves the hierarchy as it was.
void Transform::setParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) {
        return;
    }
    GameObject& object = gameObject();
    object.checkAlterable("setParent");
    if (parent != nullptr) {
        parent->gameObject().checkAlterable("setParent");
        if (parent->isChildOf(*this)) {
            throw std::invalid_argument("setParent: '" + parent->gameObject().name() + "' is '" +
                                        object.name() + "' or below it");
        }
    }
    // Read while the old parent is still linked, since all three depend on it.
    const glm::vec3 worldPosition = position();
    const glm::quat worldRotation = rotation();
    const glm::vec3 worldScale = lossyScale();
    // A survivor's child taken out on its own stays a survivor.
    const bool wasSurvivor = object.survivesLoads();

    detachFromParent();
    parent_ = parent;
    invalidateWorld();
    if (parent != nullptr) {
        parent->children_.push_back(this);
    } else if (wasSurvivor) {
        object.persistent_ = true;
    }

    if (worldPositionStays) {
        setPosition(worldPosition);
        setRotation(worldRotation);
        const glm::vec3 parentScale = parent != nullptr ? parent->lossyScale() : glm::vec3(1.0f);
        for (int axis = 0; axis < 3; ++axis) {
            // A world scale of 6 under a parent scale of 2 gives a local 3. On an axis where the
            // parent's scale is 0 no local value could restore it, so the old one stays.
            if (parentScale[axis] != 0.0f) {
                localScale_[axis] = worldScale[axis] / parentScale[axis];
            }
        }
        invalidateWorld();
    }
    object.refreshActive();
    // An element of a canvas moved to another parent is laid out in its new place.
    if (object.getComponent<RectTransform>() != nullptr) {
        RectTransform::markChanged();
    }
}

void Transform::setLocalRotation(glm::quat rotation) {
    const float length = glm::length(rotation);
    // A quaternion of length 0 is stored as it is, since dividing by its length would give NaN.
    localRotation_ = length > 0.0f ? rotation / length : rotation;
    invalidateWorld();
}

glm::vec3 Transform::localEulerAngles() const {
    return toEulerDegrees(localRotation_);
}

void Transform::setLocalEulerAngles(glm::vec3 degrees) {
    localRotation_ = fromEulerDegrees(degrees);
    invalidateWorld();
}

glm::mat4 Transform::localToWorldMatrix() const {
    if (!worldValid_) {
        const glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) *
                                glm::mat4_cast(localRotation_) * glm::scale(glm::mat4(1.0f), localScale_);
        // Parent on the left, so a point passes through the local transform first. The call also
        // refreshes an out-of-date matrix in the parent on the way up.
        world_ = parent_ != nullptr ? parent_->localToWorldMatrix() * local : local;
        worldValid_ = true;
    }
    return world_;
}

glm::mat4 Transform::worldToLocalMatrix() const {
    return glm::inverse(localToWorldMatrix());
}

glm::vec3 Transform::position() const {
    // Uses the parent's matrix only, as an object's own rotation and scale do not move its origin.
    return parent_ != nullptr ? parent_->transformPoint(localPosition_) : localPosition_;
}

void Transform::setPosition(glm::vec3 position) {
    localPosition_ = parent_ != nullptr ? parent_->inverseTransformPoint(position) : position;
    invalidateWorld();
}

glm::quat Transform::rotation() const {
    return parent_ != nullptr ? parent_->rotation() * localRotation_ : localRotation_;
}

void Transform::setRotation(glm::quat rotation) {
    // World rotation is parent times local, so the parent's inverse goes on the left: with a
    // parent turned 90 about z, a world 120 about z is stored as 30.
    setLocalRotation(parent_ != nullptr ? glm::inverse(parent_->rotation()) * rotation : rotation);
}

glm::vec3 Transform::eulerAngles() const {
    return toEulerDegrees(rotation());
}

void Transform::setEulerAngles(glm::vec3 degrees) {
    setRotation(fromEulerDegrees(degrees));
}

glm::vec3 Transform::lossyScale() const {
    // Multiplies axis by axis and ignores rotations, so under a turned parent with uneven scale it
    // can differ from the stretch in the matrix.
    return parent_ != nullptr ? parent_->lossyScale() * localScale_ : localScale_;
}

glm::vec3 Transform::transformPoint(glm::vec3 local) const {
    // The 1 in w makes the matrix's translation count, as a point needs.
    return glm::vec3(localToWorldMatrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::inverseTransformPoint(glm::vec3 world) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(world, 1.0f));
}

glm::vec3 Transform::transformDirection(glm::vec3 local) const {
    // Rotation alone, so scale and position have no effect and the length is kept.
    return rotation() * local;
}

glm::vec3 Transform::inverseTransformDirection(glm::vec3 world) const {
    return glm::inverse(rotation()) * world;
}

glm::vec3 Transform::right() const {
    return rotation() * glm::vec3(1, 0, 0);
}
glm::vec3 Transform::up() const {
    return rotation() * glm::vec3(0, 1, 0);
}
// The local +z axis in world space; right and up do the same for +x and +y.
glm::vec3 Transform::forward() const {
    return rotation() * glm::vec3(0, 0, 1);
}

}  // namespace engine
