/*
 * Keeps a body's settings and passes them to its Box2D body while it has one. onEnable fetches the
 * physics world and places the body there; onDisable takes it out again. Velocities are stored as
 * well as passed on, while forces and impulses without a Box2D body are dropped.
 */
#include "engine/Body.h"

#include "engine/GameObject.h"
#include "engine/PhysicsWorld.h"
#include "engine/TypeRegistry.h"

#include <box2d/box2d.h>
#include <glm/trigonometric.hpp>

namespace engine {

Body::Body(BodyType type) : type_(type) {}

Body::~Body() {
    // world_ stays set after onDisable, so placed_ tells whether there is still something to
    // remove.
    if (world_ != nullptr && placed_) {
        world_->removeBody(*this);
    }
}

void Body::setType(BodyType type) {
    if (type_ == type) {
        return;
    }
    // Removal happens under the old type and placing under the new one, as only dynamic bodies
    // have a Box2D body. Before the first onEnable just the type is stored.
    const bool placed = world_ != nullptr && isActiveAndEnabled();
    if (placed) {
        world_->removeBody(*this);
    }
    type_ = type;
    if (placed) {
        world_->placeBody(*this);
    }
}

glm::vec2 Body::velocity() const {
    // The simulation changes the speed, so the live value wins over the last one set.
    if (body_ != nullptr) {
        const b2Vec2 v = body_->GetLinearVelocity();
        return {v.x, v.y};
    }
    return velocity_;
}

void Body::setVelocity(glm::vec2 velocity) {
    velocity_ = velocity;
    if (body_ != nullptr) {
        body_->SetLinearVelocity(b2Vec2(velocity.x, velocity.y));
    }
}

float Body::angularVelocity() const {
    return body_ != nullptr ? glm::degrees(body_->GetAngularVelocity()) : angularVelocity_;
}

void Body::setAngularVelocity(float degreesPerSecond) {
    angularVelocity_ = degreesPerSecond;
    if (body_ != nullptr) {
        // Box2D turns in radians: 180 degrees become about 3.14.
        body_->SetAngularVelocity(glm::radians(degreesPerSecond));
    }
}

void Body::addForce(glm::vec2 force) {
    if (body_ != nullptr) {
        // The true wakes a sleeping body, which would otherwise ignore the force.
        body_->ApplyForceToCenter(b2Vec2(force.x, force.y), true);
    }
}

void Body::addImpulse(glm::vec2 impulse) {
    if (body_ != nullptr) {
        body_->ApplyLinearImpulseToCenter(b2Vec2(impulse.x, impulse.y), true);
    }
}

float Body::mass() const {
    return body_ != nullptr ? body_->GetMass() : 0.0f;
}

void Body::registerType(TypeRegistry& types) {
    types.enumeration<BodyType>(
        "BodyType",
        {{"Static", BodyType::Static}, {"Kinematic", BodyType::Kinematic}, {"Dynamic", BodyType::Dynamic}});
    types.component<Body>("Body")
        .property("bodyType", &Body::type, &Body::setType)
        .property("velocity", &Body::velocity, &Body::setVelocity)
        .property("angularVelocity", &Body::angularVelocity, &Body::setAngularVelocity)
        .field("gravityScale", &Body::gravityScale)
        .field("linearDamping", &Body::linearDamping)
        .field("fixedRotation", &Body::fixedRotation);
}

void Body::onEnable() {
    world_ = &gameObject().engine().physics();
    world_->placeBody(*this);
}

void Body::onDisable() {
    world_->removeBody(*this);
}

}  // namespace engine
