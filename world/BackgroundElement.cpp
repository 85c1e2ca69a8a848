/*
 * Moves decorative graphics on each camera position event and restores their placement whenever
 * they are enabled. The object's own transform stays as placed while the graphic, normally its
 * first child, does the moving, so edges and visibility are measured on the graphic. The derived
 * classes build on the base steps: awake records placement, onEnable restores it and then starts
 * listening, Scroll moves, and a standalone element finally checks whether it has left the view.
 * Overrides must call the base version first, since the later steps need its result.
 */
#include "world/BackgroundElement.h"

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "level/PoolManager.h"
#include "run/CameraController.h"
#include "run/EventsController.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace game {

TransformInfo::TransformInfo(const engine::Transform& transform)
    : LocalPosition(transform.localPosition()),
      LocalRotation(transform.localRotation()),
      LocalScale(transform.localScale()) {}

void TransformInfo::UpdateTransform(engine::Transform& transform) const {
    transform.setLocalPosition(LocalPosition);
    transform.setLocalRotation(LocalRotation);
    transform.setLocalScale(LocalScale);
}

float CameraView::Top() {
    const CameraController* camera = CameraController::Instance();
    return camera != nullptr ? camera->CameraTop() : 0.0f;
}

float CameraView::Bottom() {
    const CameraController* camera = CameraController::Instance();
    return camera != nullptr ? camera->CameraBottom() : 0.0f;
}

glm::vec3 CameraView::Velocity() {
    const CameraController* camera = CameraController::Instance();
    return camera != nullptr ? camera->CameraVelocity() : glm::vec3(0.0f);
}

// Looks through the root's components, then follows the chain of templates it is an instance of
// until a match or the end of the chain. Names are compared exactly, so a derived type registered
// under another name does not match its base. Component entries without a type are passed over.
bool templateRootHas(const engine::Template& original, std::initializer_list<std::string_view> types) {
    const engine::Template::ObjectDesc& root = original.root();
    for (const auto& component : root.components) {
        if (component.type != nullptr &&
            std::find(types.begin(), types.end(), std::string_view(component.type->name())) != types.end()) {
            return true;
        }
    }
    return root.instanceOf != nullptr && templateRootHas(*root.instanceOf, types);
}

/* ELEMENT */

void BackgroundElement::awake() {
    // Chosen once, so the graphic has to be the first child by the time the object awakes; a child
    // put in front later is not picked up.
    gfxTransform_ = transform().childCount() > 0 ? &transform().child(0) : &transform();
    transformInfo_ = TransformInfo(transform());
    gfxTransformInfo_ = TransformInfo(*gfxTransform_);
}

void BackgroundElement::onEnable() {
    // Every reuse starts from the template placement.
    transformInfo_.UpdateTransform(transform());
    // Without a child both records describe the same transform, and the first restore has already
    // done the work.
    if (gfxTransform_ != &transform()) {
        gfxTransformInfo_.UpdateTransform(*gfxTransform_);
    }
}

engine::Transform& BackgroundElement::gfx() const {
    // Before awake has run there is no stored graphic, so the element's own transform stands in.
    return gfxTransform_ != nullptr ? *gfxTransform_ : transform();
}

float BackgroundElement::HalfHeight() const {
    // A mirrored graphic has a negative vertical scale; the absolute value keeps the top above the
    // bottom. A halfHeight of 1.5 at scale -2 gives 3.
    return halfHeight * std::abs(gfx().lossyScale().y);
}

float BackgroundElement::ElementTop() const {
    // Takes the graphic's position as its vertical centre. Rotation is not counted, so a turned
    // graphic is still measured by its upright height.
    return gfx().position().y + HalfHeight();
}

float BackgroundElement::ElementBottom() const {
    return gfx().position().y - HalfHeight();
}

bool BackgroundElement::IsBelowScreenBottom() const {
    // The comparison is strict: an element whose top lies exactly on the view's lower edge is not
    // below it yet.
    return ElementTop() < CameraView::Bottom();
}

bool BackgroundElement::IsBelowScreenTop() const {
    // Also holds for an element that has sunk below the whole view, as only its top edge is
    // compared.
    return ElementTop() < CameraView::Top();
}

/* SCROLLING */

void BackgroundScrollingElementBase::awake() {
    BackgroundElement::awake();
    if (auto* animator = gameObject().getComponentInChildren<engine::Animator>(true)) {
        animator->setSpeed(animationSpeed);
    }
    const float length = glm::length(selfScrollDirection);
    // A zero direction stays zero, since dividing by its length would fill the position with NaN.
    // Such an element does not move by itself, whatever its speed.
    selfScrollDirectionNormalized_ = length > 0.0f ? selfScrollDirection / length : glm::vec3(0.0f);
}

void BackgroundScrollingElementBase::onEnable() {
    // Placement is restored before the listener is added, so the first scroll step starts from the
    // template placement.
    BackgroundElement::onEnable();
    EventsController::OnCameraPositionUpdated.add(this, &BackgroundScrollingElementBase::Scroll);
}

void BackgroundScrollingElementBase::onDisable() {
    EventsController::OnCameraPositionUpdated.remove(this, &BackgroundScrollingElementBase::Scroll);
}

void BackgroundScrollingElementBase::Scroll(bool hasCameraPositionChanged) {
    // An element put away earlier in this same camera event still hears it once: it stays put.
    if (!isActiveAndEnabled()) {
        return;
    }
    engine::Transform& graphic = gfx();
    const float dt = engine::Time::smoothDeltaTime();
    if (selfScrollSpeed != 0.0f) {
        // The direction has length 1, so the speed alone sets the distance: 2 units per second
        // over 0.02 s is a step of 0.04.
        const glm::vec3 step = selfScrollDirectionNormalized_ * selfScrollSpeed * dt;
        // In Self space the step is turned with the graphic, so a randomly rotated element drifts
        // along its own axes; in World space all rotations drift the same way.
        graphic.setPosition(graphic.position() +
                            (scrollSpace == ScrollSpace::Self ? graphic.transformDirection(step) : step));
    }
    if (hasCameraPositionChanged) {
        // With the camera climbing at 5, a step of 0.02 s and a factor of 0.5, the graphic drops
        // by 0.05. The camera carries the background up by 0.1 in that time, so the graphic rises
        // by 0.05 in the world and falls behind on the screen.
        graphic.setPosition(graphic.position() -
                            glm::vec3(0.0f, CameraView::Velocity().y * dt * scrollFactor, 0.0f));
    }
}

/* STANDALONE */

void BackgroundScrollingStandaloneElement::onEnable() {
    // Has to come first: it restores the template rotation, and RandomizeRotation multiplies onto
    // whatever is there. In the other order the random turn would be lost.
    BackgroundScrollingElementBase::onEnable();
    RandomizeRotation();
}

void BackgroundScrollingStandaloneElement::RandomizeRotation() {
    engine::Random& random = engine::Random::game();
    engine::Transform& graphic = gfx();
    glm::quat rotation = graphic.localRotation();
    // Multiplying on the right turns about the graphic's own axes, so the template's rotation is
    // kept and the new turn is added to it.
    rotation = rotation * glm::angleAxis(glm::radians(random.range(minRotation, maxRotation)),
                                         glm::vec3(0.0f, 0.0f, 1.0f));
    // A half turn about the up axis mirrors left to right, about the right axis top to bottom.
    if (randomFlipOnX && random.range(0, 2) == 1) {
        rotation = rotation * glm::angleAxis(glm::pi<float>(), glm::vec3(0.0f, 1.0f, 0.0f));
    }
    if (randomFlipOnY && random.range(0, 2) == 1) {
        // When both flips are drawn, the two half turns together equal one half turn about the
        // forward axis, so the graphic ends upside down but not mirrored.
        rotation = rotation * glm::angleAxis(glm::pi<float>(), glm::vec3(1.0f, 0.0f, 0.0f));
    }
    graphic.setLocalRotation(rotation);
}

void BackgroundScrollingStandaloneElement::SetGfxInitialPositionY(float positionY) {
    engine::Transform& graphic = gfx();
    glm::vec3 p = graphic.position();
    p.y = positionY;
    // Set in world space because the spawner measures against the view's edges, which are world
    // heights.
    graphic.setPosition(p);
}

void BackgroundScrollingStandaloneElement::SetGfxInitialLocalPositionX(float localPositionX) {
    engine::Transform& graphic = gfx();
    glm::vec3 p = graphic.localPosition();
    p.x = localPositionX;
    graphic.setLocalPosition(p);
}

float BackgroundScrollingStandaloneElement::GetGfxOffsetPositionX() const {
    return engine::Random::game().range(minOffsetPositionX, maxOffsetPositionX);
}

void BackgroundScrollingStandaloneElement::Scroll(bool hasCameraPositionChanged) {
    // The base makes the same test, but its return ends only the base call. Without this one, an
    // element already put away could be despawned a second time.
    if (!isActiveAndEnabled()) {
        return;
    }
    BackgroundScrollingElementBase::Scroll(hasCameraPositionChanged);
    // Checked after the move, so an element that leaves the view in this step goes back in the
    // same event. Nothing may use the element after Despawn.
    if (IsBelowScreenBottom()) {
        PoolManager::Despawn(gameObject());
    }
}

/* TILE */

void BackgroundScrollingTileElement::awake() {
    BackgroundScrollingElementBase::awake();
    initialLocalPosition_ = transform().localPosition();
}

void BackgroundScrollingTileElement::onEnable() {
    BackgroundScrollingElementBase::onEnable();
    transform().setLocalPosition(initialLocalPosition_);
}

/* CONTENT */

namespace {

template <class T>
engine::TypeBuilder<T>& elementFields(engine::TypeBuilder<T>& builder) {
    // The field is inherited, so its member pointer has the base's type and needs the cast to T
    // for T's builder.
    return builder.field("halfHeight", static_cast<float T::*>(&T::halfHeight));
}

template <class T>
engine::TypeBuilder<T>& scrollingFields(engine::TypeBuilder<T>& builder) {
    // Shared by the standalone and tile registrations: a content field added to the scrolling base
    // has to be listed here to reach both.
    return elementFields(builder)
        .field("scrollFactor", static_cast<float T::*>(&T::scrollFactor))
        .field("selfScrollSpeed", static_cast<float T::*>(&T::selfScrollSpeed))
        .field("selfScrollDirection", static_cast<glm::vec3 T::*>(&T::selfScrollDirection))
        .field("scrollSpace", static_cast<ScrollSpace T::*>(&T::scrollSpace))
        .field("animationSpeed", static_cast<float T::*>(&T::animationSpeed));
}

}  // namespace

void BackgroundElement::registerType(engine::TypeRegistry& types) {
    auto builder = types.component<BackgroundElement>("BackgroundElement");
    elementFields(builder);
}

void BackgroundScrollingElementBase::registerType(engine::TypeRegistry& types) {
    // Registers just the enumeration behind scrollSpace. The base is not registered as a component
    // here; its fields reach content through scrollingFields.
    types.enumeration<ScrollSpace>("ScrollSpace",
                                   {{"Self", ScrollSpace::Self}, {"World", ScrollSpace::World}});
}

void BackgroundScrollingStandaloneElement::registerType(engine::TypeRegistry& types) {
    auto builder =
        types.component<BackgroundScrollingStandaloneElement>("BackgroundScrollingStandaloneElement");
    scrollingFields(builder)
        .field("minRotation", &BackgroundScrollingStandaloneElement::minRotation)
        .field("maxRotation", &BackgroundScrollingStandaloneElement::maxRotation)
        .field("randomFlipOnX", &BackgroundScrollingStandaloneElement::randomFlipOnX)
        .field("randomFlipOnY", &BackgroundScrollingStandaloneElement::randomFlipOnY)
        .field("minOffsetPositionX", &BackgroundScrollingStandaloneElement::minOffsetPositionX)
        .field("maxOffsetPositionX", &BackgroundScrollingStandaloneElement::maxOffsetPositionX);
}

void BackgroundScrollingTileElement::registerType(engine::TypeRegistry& types) {
    auto builder = types.component<BackgroundScrollingTileElement>("BackgroundScrollingTileElement");
    scrollingFields(builder);
}

}  // namespace game
