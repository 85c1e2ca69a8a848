/*
 * Runs a 2D Box2D simulation for 3D game objects, mapped through one plane (XZ or XY), in fixed
 * steps cut from frame time. Each step moves kinematic objects, pushes transforms into Box2D,
 * steps it, writes dynamic poses back and then delivers the contact events collected on the way.
 * Colliders are known by slot index and generation, which travel in fixture user data and queued
 * events, so one destroyed meanwhile resolves to null. Game transforms are the source of truth
 * between steps: queries sync them first unless a step is running. Whatever changes fixtures or
 * bodies must run outside Box2D's own step, which locks its world.
 */
#include "engine/PhysicsWorld.h"

#include "engine/Body.h"
#include "engine/Collider.h"
#include "engine/ColliderGeometry.h"
#include "engine/FlagScope.h"
#include "engine/GameObject.h"

#include <box2d/box2d.h>
#include <glm/gtc/quaternion.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace engine {

namespace {

// Differences below this between a collider's transform and what its fixtures were built for are float
// noise (a dynamic body's pose read back), not a change of shape.
constexpr float kPlacementTolerance = 1e-4f;
// Casts longer than this are cut to it: Box2D needs a finite end point.
constexpr float kLongestCast = 1e6f;

// The index fills the low 32 bits and the generation the high 32, so this needs a 64-bit
// uintptr_t. Index 5 with generation 2 packs to 0x200000005.
std::uintptr_t pack(ColliderId id) {
    return static_cast<std::uintptr_t>(id.index) | (static_cast<std::uintptr_t>(id.generation) << 32);
}

// Reads back what pack stored in buildFixtures. The result is only an id: callers go through
// resolve before touching a collider.
ColliderId unpack(b2Fixture* fixture) {
    const std::uintptr_t packed = fixture->GetUserData().pointer;
    return ColliderId{static_cast<std::uint32_t>(packed & 0xFFFFFFFFu),
                      static_cast<std::uint32_t>(packed >> 32)};
}

// A position in plane units and an angle in radians, counterclockwise from the plane's x axis to
// its y axis, as Box2D has it.
struct Pose {
    glm::vec2 position{0.0f};
    float angle = 0.0f;
};

// The rotation part of a map: the angle of its x axis (of its y axis when x is squeezed to nothing).
Pose poseOf(const Affine2& m) {
    float angle = 0.0f;
    if (m.b == 0.0f && m.a > 0.0f) {
        // Unturned, the common case: no trigonometry.
    } else if (m.a != 0.0f || m.b != 0.0f) {
        // The x axis lands on (a, b). A quarter turn has a = 0, b = 1 and gives pi/2; a mirrored x
        // (a = -1, b = 0) gives pi, and relativeTo then leaves the rest of the mirroring in the
        // map.
        angle = std::atan2(m.b, m.a);
    } else if (m.c != 0.0f || m.d != 0.0f) {
        // A rotation sends the y axis to (-sin, cos), hence the minus: c = -1, d = 0 gives pi/2.
        // With both axes squeezed to nothing the angle stays 0.
        angle = std::atan2(-m.c, m.d);
    }
    return Pose{{m.tx, m.ty}, angle};
}

// The map w seen from a body at pose: what is left to bake into its fixtures.
Affine2 relativeTo(const Affine2& w, const Pose& pose) {
    const float c = pose.angle == 0.0f ? 1.0f : std::cos(pose.angle);
    const float s = pose.angle == 0.0f ? 0.0f : std::sin(pose.angle);
    // Subtracts the body's position, then turns by the inverse of its angle. For a body at (3, 0)
    // turned by 90 degrees and a map placed at (3, 2), x = 0 and y = 2, so the offset in the
    // body's frame is (2, 0).
    const float x = w.tx - pose.position.x;
    const float y = w.ty - pose.position.y;
    return Affine2{c * w.a + s * w.b,  -s * w.a + c * w.b, c * w.c + s * w.d,
                   -s * w.c + c * w.d, c * x + s * y,      -s * x + c * y};
}

bool near(const Affine2& l, const Affine2& r) {
    return std::abs(l.a - r.a) <= kPlacementTolerance && std::abs(l.b - r.b) <= kPlacementTolerance &&
           std::abs(l.c - r.c) <= kPlacementTolerance && std::abs(l.d - r.d) <= kPlacementTolerance &&
           std::abs(l.tx - r.tx) <= kPlacementTolerance && std::abs(l.ty - r.ty) <= kPlacementTolerance;
}

// GetPosition is the body's origin, not its centre of mass, so it compares directly with poses
// taken from transforms.
Pose bodyPose(const b2Body* body) {
    const b2Vec2 p = body->GetPosition();
    return Pose{{p.x, p.y}, body->GetAngle()};
}

}  // namespace

// Box2D calls this from inside Step and also when a touching fixture is destroyed. The world is
// locked during Step, so the handlers only count contacts and queue events; game code hears them
// in dispatch.
class PhysicsWorld::Listener final : public b2ContactListener {
public:
    explicit Listener(PhysicsWorld& world) : world_(world) {}
    void BeginContact(b2Contact* contact) override {
        world_.beginContact(contact->GetFixtureA(), contact->GetFixtureB());
    }
    void EndContact(b2Contact* contact) override {
        world_.endContact(contact->GetFixtureA(), contact->GetFixtureB());
    }

private:
    PhysicsWorld& world_;
};

// Takes the place of Box2D's own category and mask filter. Box2D asks it when two fixtures' bounds
// first come to overlap and again after Refilter, so a changed rule has no effect on an existing
// contact until then.
class PhysicsWorld::Filter final : public b2ContactFilter {
public:
    explicit Filter(PhysicsWorld& world) : world_(world) {}
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override { return world_.shouldCollide(a, b); }

private:
    PhysicsWorld& world_;
};

PhysicsWorld::PhysicsWorld()
    : world_(std::make_unique<b2World>(b2Vec2(0.0f, -9.81f))),
      listener_(std::make_unique<Listener>(*this)),
      filter_(std::make_unique<Filter>(*this)) {
    world_->SetContactListener(listener_.get());
    world_->SetContactFilter(filter_.get());
    // All bits set: every layer starts out colliding with every layer, itself included.
    matrix_.fill(0xFFFFFFFFu);
    layerNames_[0] = "Default";
}

PhysicsWorld::~PhysicsWorld() {
    // Colliders that outlive the world (never, with the Engine owning both) must not call back into it.
    for (Slot& slot : slots_) {
        // The Box2D bodies and fixtures go with the world, so the pointers to them are dropped
        // here, while the colliders can still be reached through their slots.
        if (slot.collider != nullptr) {
            slot.collider->world_ = nullptr;
            slot.collider->body_ = nullptr;
            slot.collider->fixtures_.clear();
        }
    }
    for (Body* body : bodies_) {
        body->world_ = nullptr;
        body->body_ = nullptr;
        body->placed_ = false;
    }
    world_->SetContactListener(nullptr);
}

/* SETTINGS */

void PhysicsWorld::setFixedDeltaTime(float seconds) {
    // Written as a negated comparison so that NaN is refused as well as zero and negative values.
    if (!(seconds > 0.0f) || !std::isfinite(seconds)) {
        throw std::invalid_argument("PhysicsWorld needs a fixed step above 0 seconds");
    }
    fixedDeltaTime_ = seconds;
}

glm::vec2 PhysicsWorld::gravity() const {
    const b2Vec2 g = world_->GetGravity();
    return {g.x, g.y};
}

void PhysicsWorld::setGravity(glm::vec2 gravity) {
    world_->SetGravity(b2Vec2(gravity.x, gravity.y));
}

void PhysicsWorld::setPlane(PhysicsPlane plane) {
    if (plane_ == plane) {
        return;
    }
    plane_ = plane;
    // remove erases from placed_ and place appends to it, so both loops walk a copy. The rebuild
    // is needed because fixtures are baked in plane coordinates; touching pairs hear an exit, and
    // an enter if they meet again in the new plane.
    const std::vector<Collider*> placed = placed_;
    for (Collider* collider : placed) {
        remove(*collider);
    }
    for (Collider* collider : placed) {
        place(*collider);
    }
}

// The world point (1, 2, 3) becomes (1, 3) in the XZ plane and (1, 2) in XY.
glm::vec2 PhysicsWorld::toPlane(const glm::vec3& world) const {
    return plane_ == PhysicsPlane::XZ ? glm::vec2(world.x, world.z) : glm::vec2(world.x, world.y);
}

/* LAYERS */

void PhysicsWorld::setLayerName(int layer, std::string name) {
    if (layer < 0 || layer >= LayerMask::kLayerCount) {
        throw std::invalid_argument("Layer out of range: " + std::to_string(layer));
    }
    layerNames_[static_cast<std::size_t>(layer)] = std::move(name);
}

int PhysicsWorld::layerByName(std::string_view name) const {
    for (std::size_t i = 0; i < layerNames_.size(); ++i) {
        // An empty name finds nothing, even though a layer without a name would compare equal to
        // it. Of two layers with the same name the lower index wins.
        if (!name.empty() && layerNames_[i] == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

LayerMask PhysicsWorld::maskOf(std::initializer_list<std::string_view> names) const {
    LayerMask mask;
    for (const std::string_view name : names) {
        mask = mask.with(layerByName(name));
    }
    return mask;
}

void PhysicsWorld::setLayerCollision(int a, int b, bool collide) {
    if (a < 0 || b < 0 || a >= LayerMask::kLayerCount || b >= LayerMask::kLayerCount) {
        throw std::invalid_argument("Layer out of range");
    }
    // Both rows are written so the matrix stays symmetric and layersCollide can read either one.
    // Turning off 2 and 5 clears bit 5 of row 2 and bit 2 of row 5.
    const auto set = [collide](std::uint32_t& row, int bit) {
        row = collide ? (row | (1u << bit)) : (row & ~(1u << bit));
    };
    set(matrix_[static_cast<std::size_t>(a)], b);
    set(matrix_[static_cast<std::size_t>(b)], a);
    // Box2D keeps its contacts without asking the filter again, so without this pairs already in
    // contact would go on under the old rule.
    refilterAll();
}

bool PhysicsWorld::layersCollide(int a, int b) const {
    if (a < 0 || b < 0 || a >= LayerMask::kLayerCount || b >= LayerMask::kLayerCount) {
        return false;
    }
    return (matrix_[static_cast<std::size_t>(a)] & (1u << b)) != 0;
}

void PhysicsWorld::refilterAll() {
    for (Collider* collider : placed_) {
        for (b2Fixture* fixture : collider->fixtures_) {
            // Flags the fixture's contacts to be filtered again and its bounds to be paired again
            // at the next step: contacts now refused end with EndContact, and pairs refused
            // earlier get another chance.
            fixture->Refilter();
        }
    }
}

/* COLLIDERS */

ColliderId PhysicsWorld::registerCollider(Collider& collider) {
    std::uint32_t index = 0;
    // A freed slot is taken before a new one is added. It keeps the generation that
    // unregisterCollider raised, so the new id differs from each one handed out for this slot
    // before.
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    slots_[index].collider = &collider;
    ++live_;
    return ColliderId{index, slots_[index].generation};
}

void PhysicsWorld::unregisterCollider(Collider& collider) {
    if (!collider.id_.valid()) {
        return;
    }
    remove(collider);
    Slot& slot = slots_[collider.id_.index];
    slot.collider = nullptr;
    // Makes ids still held elsewhere, such as in a queued exit, resolve to null even after the
    // slot is reused: with slot 3 going from generation 1 to 2, the id {3, 1} no longer matches
    // the next collider's {3, 2}.
    ++slot.generation;
    freeSlots_.push_back(collider.id_.index);
    --live_;
    collider.id_ = ColliderId{};
}

Collider* PhysicsWorld::resolve(ColliderId id) const {
    if (!id.valid() || id.index >= slots_.size()) {
        return nullptr;
    }
    const Slot& slot = slots_[id.index];
    return slot.generation == id.generation ? slot.collider : nullptr;
}

void PhysicsWorld::place(Collider& collider) {
    // Placing twice does nothing, and neither does placing a collider that has no id, since its
    // fixtures would have nothing to carry back to resolve.
    if (collider.body_ != nullptr || !collider.id_.valid()) {
        return;
    }
    Body* body = collider.attachedBody();
    // Kept even when the body has no Box2D body of its own, as with a kinematic one: the filter,
    // removeBody and the delivery to the body's object all go by attached_, not by body_.
    collider.attached_ = body;
    collider.layer_ = collider.gameObject().layer();
    // Only a dynamic Body that is already placed has a Box2D body to share. Colliders of any other
    // Body, or of none, get a body each, which syncCollider then moves after the transform.
    if (body != nullptr && body->body_ != nullptr) {
        collider.body_ = body->body_;
        collider.ownsBody_ = false;
    } else {
        const Pose pose = poseOf(planeAffine(collider.transform().localToWorldMatrix(), plane_));
        b2BodyDef def;
        // Box2D pairs no two bodies of which neither is dynamic, so a trigger rides a dynamic body of its
        // own (without gravity, and a sensor is never pushed): triggers then meet static and kinematic
        // colliders too, and the filter keeps the pairs that have a body on one side.
        if (collider.trigger_) {
            def.type = b2_dynamicBody;
        } else {
            def.type =
                body != nullptr && body->type() == BodyType::Kinematic ? b2_kinematicBody : b2_staticBody;
        }
        def.gravityScale = 0.0f;
        def.fixedRotation = true;
        // Moved by SetTransform, which wakes nothing: a sleeping body would stop seeing its contacts.
        def.allowSleep = false;
        def.position.Set(pose.position.x, pose.position.y);
        def.angle = pose.angle;
        collider.body_ = world_->CreateBody(&def);
        collider.ownsBody_ = true;
    }
    // Must follow the choice of body, because the fixtures are baked relative to that body's pose.
    buildFixtures(collider);
    placed_.push_back(&collider);
}

void PhysicsWorld::remove(Collider& collider) {
    if (collider.body_ == nullptr) {
        return;
    }
    // Box2D ends the touching contacts here (EndContact), so the other sides hear the exit.
    destroyFixtures(collider);
    // A shared body belongs to its Body and stays, along with the fixtures of its other colliders;
    // removeBody destroys it.
    if (collider.ownsBody_) {
        world_->DestroyBody(collider.body_);
    }
    collider.body_ = nullptr;
    collider.ownsBody_ = false;
    collider.attached_ = nullptr;
    // Since this changes placed_, a loop that removes colliders has to gather them into a list of
    // its own first.
    std::erase(placed_, &collider);
}

void PhysicsWorld::buildFixtures(Collider& collider) {
    const Affine2 world = planeAffine(collider.transform().localToWorldMatrix(), plane_);
    // A Box2D body has only a position and an angle, so scale, skew and the offset from a shared
    // body go into the fixture geometry through this map.
    const Affine2 map = relativeTo(world, bodyPose(collider.body_));
    collider.baked_ = Collider::Placement{map.a, map.b, map.c, map.d, map.tx, map.ty};
    // Kept between calls: a pooled visual switched on rebuilds its fixtures, and that need not allocate here.
    static thread_local std::vector<ShapePart> parts;
    // A collider with no usable shape under this map stays placed but has no fixtures. baked_ is
    // already recorded, so syncCollider tries again only when the map changes, not at every sync.
    collider.collapsed_ = !shapeParts(collider.shape_, map, parts);
    if (collider.collapsed_) {
        return;
    }
    b2FixtureDef def;
    def.density = collider.density;
    def.friction = collider.friction;
    def.restitution = collider.restitution;
    def.isSensor = collider.trigger_;
    def.userData.pointer = pack(collider.id_);
    for (const ShapePart& part : parts) {
        switch (part.kind) {
            case ShapePart::Kind::Polygon: {
                b2PolygonShape shape;
                // Relies on shapeParts giving no more than b2_maxPolygonVertices points per
                // polygon, which is also the most a b2PolygonShape can hold.
                b2Vec2 points[b2_maxPolygonVertices];
                for (std::size_t i = 0; i < part.points.size(); ++i) {
                    points[i].Set(part.points[i].x, part.points[i].y);
                }
                shape.Set(points, static_cast<int32>(part.points.size()));
                def.shape = &shape;
                // CreateFixture copies the shape, so a local one that ends with this case is
                // enough.
                collider.fixtures_.push_back(collider.body_->CreateFixture(&def));
                break;
            }
            case ShapePart::Kind::Circle: {
                b2CircleShape shape;
                shape.m_p.Set(part.center.x, part.center.y);
                shape.m_radius = part.radius;
                def.shape = &shape;
                collider.fixtures_.push_back(collider.body_->CreateFixture(&def));
                break;
            }
            case ShapePart::Kind::Segment: {
                b2EdgeShape shape;
                // Two-sided, so it stops bodies coming from either side. A segment has no inside:
                // point tests do not find it, while ray casts do.
                shape.SetTwoSided(b2Vec2(part.points[0].x, part.points[0].y),
                                  b2Vec2(part.points[1].x, part.points[1].y));
                def.shape = &shape;
                collider.fixtures_.push_back(collider.body_->CreateFixture(&def));
                break;
            }
        }
    }
}

// Takes only this collider's fixtures off the body, which others may share. The list is emptied
// because the destroyed pointers must not be used again.
void PhysicsWorld::destroyFixtures(Collider& collider) {
    for (b2Fixture* fixture : collider.fixtures_) {
        collider.body_->DestroyFixture(fixture);
    }
    collider.fixtures_.clear();
}

void PhysicsWorld::syncCollider(Collider& collider) {
    const int layer = collider.gameObject().layer();
    // shouldCollide reads the cached layer_, so it is updated before the fixtures are filtered
    // again.
    if (layer != collider.layer_) {
        collider.layer_ = layer;
        for (b2Fixture* fixture : collider.fixtures_) {
            fixture->Refilter();
        }
    }
    const Affine2 world = planeAffine(collider.transform().localToWorldMatrix(), plane_);
    Pose pose = bodyPose(collider.body_);
    if (collider.ownsBody_) {
        const Pose wanted = poseOf(world);
        // Compared exactly, so SetTransform is called only for a collider whose pose differs from
        // its body's.
        if (wanted.position != pose.position || wanted.angle != pose.angle) {
            collider.body_->SetTransform(b2Vec2(wanted.position.x, wanted.position.y), wanted.angle);
            pose = wanted;
        }
    }
    // For a collider with its own body, position and angle cancel out and mostly scale is left:
    // moved from x = 2 to x = 5 at scale 2, the map still has a = 2, d = 2 and no offset, so
    // nothing is rebuilt. On a shared body the map also holds the offset from that body, and
    // moving the collider within it does rebuild.
    const Affine2 map = relativeTo(world, pose);
    const Collider::Placement& b = collider.baked_;
    if (!near(map, Affine2{b.a, b.b, b.c, b.d, b.tx, b.ty})) {
        reshape(collider);
    }
}

void PhysicsWorld::reshape(Collider& collider) {
    // A new shape or scale keeps its contacts going; those it no longer makes end at the next step.
    reshaping_ = true;
    // With reshaping_ set, endContact leaves a pair in pairs_ at zero fixture contacts instead of
    // queueing an exit. If the new fixtures touch in the next step, beginContact counts the same
    // pair up again and no second enter is sent; otherwise dispatch sends the exit.
    destroyFixtures(collider);
    reshaping_ = false;
    buildFixtures(collider);
}

void PhysicsWorld::syncTransforms() {
    // Bodies go first, because syncCollider measures the colliders riding them against the body's
    // pose.
    for (Body* body : bodies_) {
        if (body->body_ == nullptr) {
            continue;
        }
        // A dynamic body the game moved since the last step goes where it was put.
        const Pose pose = poseOf(planeAffine(body->transform().localToWorldMatrix(), plane_));
        // Compared with the pose last written to the transform, so only a change made by the game
        // counts. SetTransform leaves the velocity alone: a moved body keeps going as it was.
        if (glm::length(pose.position - body->writtenPosition_) > kPlacementTolerance ||
            std::abs(pose.angle - body->writtenAngle_) > kPlacementTolerance) {
            body->body_->SetTransform(b2Vec2(pose.position.x, pose.position.y), pose.angle);
            body->writtenPosition_ = pose.position;
            body->writtenAngle_ = pose.angle;
        }
    }
    for (Collider* collider : placed_) {
        syncCollider(*collider);
    }
}

/* BODIES */

void PhysicsWorld::placeBody(Body& body) {
    if (body.placed_) {
        return;
    }
    body.placed_ = true;
    // bodies_ holds what a step has to move or read back, which leaves static bodies out; their
    // colliders still attach to them.
    if (body.type_ != BodyType::Static) {
        bodies_.push_back(&body);
    }
    if (body.type_ == BodyType::Dynamic) {
        const Pose pose = poseOf(planeAffine(body.transform().localToWorldMatrix(), plane_));
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(pose.position.x, pose.position.y);
        def.angle = pose.angle;
        def.gravityScale = body.gravityScale;
        def.linearDamping = body.linearDamping;
        def.fixedRotation = body.fixedRotation;
        def.linearVelocity.Set(body.velocity_.x, body.velocity_.y);
        // The game's angular velocities are in degrees a second and Box2D's in radians: 180
        // becomes about 3.14.
        def.angularVelocity = glm::radians(body.angularVelocity_);
        def.allowSleep = false;
        body.body_ = world_->CreateBody(&def);
        // Records the starting pose as written, so the first syncTransforms does not take it for a
        // move by the game.
        body.writtenPosition_ = pose.position;
        body.writtenAngle_ = pose.angle;
    }
    // Colliders placed before their body were given other bodies. This comes after CreateBody
    // because place looks at body_ to decide whether they can share it.
    rebodyUnder(body);
}

void PhysicsWorld::removeBody(Body& body) {
    if (!body.placed_) {
        return;
    }
    body.placed_ = false;
    std::erase(bodies_, &body);
    // A leaving body's colliders; kept for its room, since pooled objects come and go all the time (main
    // thread, and nothing below comes back here).
    static std::vector<Collider*> riders;
    riders.clear();
    for (Collider* collider : placed_) {
        if (collider->attached_ == &body) {
            riders.push_back(collider);
        }
    }
    // The riders leave before the body is destroyed: DestroyBody frees the fixtures on it, and
    // their fixture lists would be left pointing at nothing.
    for (Collider* collider : riders) {
        remove(*collider);
    }
    if (body.body_ != nullptr) {
        // Read while the Box2D body still exists, so that a later placeBody starts the new one
        // with the same motion.
        body.velocity_ = body.velocity();
        body.angularVelocity_ = body.angularVelocity();
        world_->DestroyBody(body.body_);
        body.body_ = nullptr;
    }
    // They stay in the world under whatever holds them now (another body, or none).
    for (Collider* collider : riders) {
        if (collider->isActiveAndEnabled()) {
            place(*collider);
        }
    }
}

void PhysicsWorld::rebodyUnder(const Body& body) {
    std::vector<Collider*> moved;
    for (Collider* collider : placed_) {
        // Picks colliders whose nearest answer for a body has become this one while they are still
        // attached elsewhere. They are gathered first because remove and place both change
        // placed_.
        if (collider->attached_ != &body && collider->attachedBody() == &body) {
            moved.push_back(collider);
        }
    }
    for (Collider* collider : moved) {
        remove(*collider);
        place(*collider);
    }
}

/* CONTACTS */

bool PhysicsWorld::shouldCollide(b2Fixture* a, b2Fixture* b) const {
    const Collider* ca = resolve(unpack(a));
    const Collider* cb = resolve(unpack(b));
    if (ca == nullptr || cb == nullptr || ca == cb) {
        return false;
    }
    // Colliders of one body never touch each other.
    if (ca->attached_ != nullptr && ca->attached_ == cb->attached_) {
        return false;
    }
    if (!layersCollide(ca->layer_, cb->layer_)) {
        return false;
    }
    // Each trigger has a dynamic Box2D body, its own or its Body's, so Box2D would also pair it
    // with plain scenery. A trigger zone and a wall, both without a Body, are refused; the zone
    // and a player's collider with a Body are kept.
    if (a->IsSensor() || b->IsSensor()) {
        return ca->attached_ != nullptr || cb->attached_ != nullptr;
    }
    return true;
}

void PhysicsWorld::beginContact(b2Fixture* a, b2Fixture* b) {
    ColliderId ia = unpack(a);
    ColliderId ib = unpack(b);
    // Box2D may report the two sides in either order. Putting the lower slot index first gives
    // each pair one key, which endContact and isTouching build in the same way.
    if (ib.index < ia.index) {
        std::swap(ia, ib);
    }
    const PairKey key{ia, ib};
    auto it = pairs_.find(key);
    const bool inserted = it == pairs_.end();
    if (inserted) {
        if (spareNodes_.empty()) {
            it = pairs_.try_emplace(key).first;
        } else {
            // Reuses a map node that erasePair set aside, so contacts that come and go need not
            // allocate. Key and state are both overwritten, as the node still holds those of an
            // earlier pair.
            auto node = std::move(spareNodes_.back());
            spareNodes_.pop_back();
            node.key() = key;
            node.mapped() = PairState{};
            it = pairs_.insert(std::move(node)).position;
        }
    }
    // Contacts are counted per pair of fixtures, events per pair of colliders: a collider of two
    // parts resting on a floor counts 2 but sends one enter, and its exit waits until both parts
    // have left.
    ++it->second.fixtureContacts;
    if (inserted) {
        it->second.trigger = a->IsSensor() || b->IsSensor();
        it->second.fresh = true;
        pending_.push_back(Event{Phase::Enter, it->second.trigger, ia, ib});
    }
}

void PhysicsWorld::endContact(b2Fixture* a, b2Fixture* b) {
    ColliderId ia = unpack(a);
    ColliderId ib = unpack(b);
    if (ib.index < ia.index) {
        std::swap(ia, ib);
    }
    const auto it = pairs_.find(PairKey{ia, ib});
    if (it == pairs_.end()) {
        return;
    }
    if (--it->second.fixtureContacts > 0) {
        return;
    }
    if (reshaping_) {
        // The fixtures are being remade: whether the pair still touches is for the next step to say.
        return;
    }
    // Copied out first, because erasePair takes the node out of the map for reuse.
    const bool trigger = it->second.trigger;
    erasePair(it);
    // One that began in this step and ends in it too keeps both events, in order.
    pending_.push_back(Event{Phase::Exit, trigger, ia, ib});
}

// Answers from the pairs as the last step left them, less those ended since. A pair whose fixtures
// were just remade still counts as touching until the next step decides.
bool PhysicsWorld::isTouching(const Collider& a, const Collider& b) const {
    ColliderId ia = a.id_;
    ColliderId ib = b.id_;
    if (ib.index < ia.index) {
        std::swap(ia, ib);
    }
    return pairs_.find(PairKey{ia, ib}) != pairs_.end();
}

/* STEPPING */

int PhysicsWorld::advance(float deltaSeconds) {
    if (!(deltaSeconds > 0.0f)) {
        return 0;
    }
    // What is left over carries to the next frame. With a step of 0.02, a frame of 0.05 runs two
    // steps and leaves 0.01; the next such frame starts from 0.06 and runs three.
    accumulator_ += deltaSeconds;
    int steps = 0;
    // The tolerance keeps a frame time equal to the step (up to float rounding) at one step a frame.
    const double due = fixedDeltaTime_ * (1.0 - 1e-4);
    while (accumulator_ >= due && steps < maxStepsPerFrame) {
        accumulator_ -= fixedDeltaTime_;
        step();
        ++steps;
    }
    // With a step of 0.02 and a limit of 3, a frame of 0.5 runs three steps, has 0.44 left and
    // keeps 0.02 of it, so at most one step is owed to the next frame.
    if (steps == maxStepsPerFrame) {
        // A stall is not caught up step by step for ever: the rest of it is dropped.
        accumulator_ = std::min(accumulator_, static_cast<double>(fixedDeltaTime_));
    }
    return steps;
}

void PhysicsWorld::step() {
    if (stepping_) {
        throw std::logic_error("PhysicsWorld::step called from inside a physics step");
    }
    // Lasts to the end of the function, dispatch included. A query made in a contact callback
    // therefore skips syncTransforms, and a step started there throws.
    const FlagScope scope(stepping_);

    const float dt = fixedDeltaTime_;
    // Kinematic bodies with a velocity move their objects; the game moves the others itself.
    for (Body* body : bodies_) {
        if (body->type_ != BodyType::Kinematic ||
            (body->velocity_ == glm::vec2(0.0f) && body->angularVelocity_ == 0.0f)) {
            continue;
        }
        Transform& t = body->transform();
        glm::vec3 p = t.position();
        if (plane_ == PhysicsPlane::XZ) {
            p += glm::vec3(body->velocity_.x, 0.0f, body->velocity_.y) * dt;
        } else {
            p += glm::vec3(body->velocity_, 0.0f) * dt;
        }
        t.setPosition(p);
        if (body->angularVelocity_ != 0.0f) {
            // A positive plane angle turns x towards the plane's second axis. In XZ that is world
            // z, and a right-handed turn from x to z goes about -y.
            const glm::vec3 axis = plane_ == PhysicsPlane::XZ ? glm::vec3(0, -1, 0) : glm::vec3(0, 0, 1);
            // Multiplied from the left, so the turn is about the world axis whatever the object's
            // present rotation. At 90 degrees a second and a step of 0.02 it is 1.8 degrees.
            t.setRotation(glm::angleAxis(glm::radians(body->angularVelocity_ * dt), axis) * t.rotation());
        }
    }
    // After the kinematic moves, so their colliders are already in the new places when Box2D looks
    // for contacts.
    syncTransforms();
    world_->Step(dt, velocityIterations, positionIterations);
    for (Body* body : bodies_) {
        if (body->body_ == nullptr) {
            continue;
        }
        const Pose pose = bodyPose(body->body_);
        Transform& t = body->transform();
        const glm::vec3 at = t.position();
        if (plane_ == PhysicsPlane::XZ) {
            // Physics knows nothing of the axis across the plane, so the object keeps its own
            // height here, or its depth in XY. The rotation is replaced whole: a tilt out of the
            // plane does not survive a step.
            t.setPosition(glm::vec3(pose.position.x, at.y, pose.position.y));
            t.setRotation(glm::angleAxis(-pose.angle, glm::vec3(0, 1, 0)));
        } else {
            t.setPosition(glm::vec3(pose.position, at.z));
            t.setRotation(glm::angleAxis(pose.angle, glm::vec3(0, 0, 1)));
        }
        // Without this the next syncTransforms would take the simulated motion for a move by the
        // game.
        body->writtenPosition_ = pose.position;
        body->writtenAngle_ = pose.angle;
    }
    // Last, so that callbacks see the transforms as they are after the step.
    dispatch();
}

void PhysicsWorld::dispatch() {
    dispatching_.clear();
    // Two passes put the queued exits in front and the enters after them, each group in the order
    // it was queued. The walk over pairs_ below then adds the stays.
    for (const Event& event : pending_) {
        if (event.phase == Phase::Exit) {
            dispatching_.push_back(event);
        }
    }
    for (const Event& event : pending_) {
        if (event.phase == Phase::Enter) {
            dispatching_.push_back(event);
        }
    }
    pending_.clear();
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        PairState& state = it->second;
        if (state.fixtureContacts == 0) {
            // A collider remade its fixtures and no longer touches.
            dispatching_.push_back(Event{Phase::Exit, state.trigger, it->first.a, it->first.b});
            it = erasePair(it);
            continue;
        }
        // A pair that began in this step gets only its enter; its first stay comes with the next
        // step if it still touches.
        if (!state.fresh) {
            dispatching_.push_back(Event{Phase::Stay, state.trigger, it->first.a, it->first.b});
        }
        state.fresh = false;
        ++it;
    }
    // Callbacks may end contacts (into pending_, heard at the next step); this list stays as it is.
    std::vector<Event> events;
    // The list moves into a local so that it cannot change while callbacks run. Events hold ids,
    // and deliver resolves them at the last moment, since an earlier callback may have destroyed a
    // collider.
    events.swap(dispatching_);
    for (const Event& event : events) {
        deliver(event);
    }
    events.swap(dispatching_);  // keeps the capacity for the next step
}

std::map<PhysicsWorld::PairKey, PhysicsWorld::PairState>::iterator PhysicsWorld::erasePair(
    std::map<PairKey, PairState>::iterator it) {
    // Taken before extract, after which the iterator can no longer lead on through the map. The
    // caller's loop continues from here.
    const auto next = std::next(it);
    spareNodes_.push_back(pairs_.extract(it));
    return next;
}

void PhysicsWorld::deliver(const Event& event) {
    Collider* a = resolve(event.a);
    Collider* b = resolve(event.b);
    const auto tell = [&](Collider* self, Collider* other) {
        if (self == nullptr) {
            return;
        }
        // Begins and stays need both sides still in the world; an exit is told to whoever is left.
        if (event.phase != Phase::Exit &&
            (self->body_ == nullptr || other == nullptr || other->body_ == nullptr)) {
            return;
        }
        // In an exit the other side may be null, when that collider was destroyed; callbacks have
        // to expect it.
        const Contact contact{self, other, event.trigger};
        GameObject& own = self->gameObject();
        // A collider taken out of the world has lost its attached_, so for its exit the body is
        // looked up afresh.
        Body* body = self->body_ != nullptr ? self->attached_ : self->attachedBody();
        GameObject* bodyObject = body != nullptr ? &body->gameObject() : nullptr;
        deliverTo(own, contact, event);
        // The collider's object hears first, then its body's object unless they are the same. Both
        // ids are checked again because the first callbacks may have destroyed a collider that
        // contact still points to.
        if (bodyObject != nullptr && bodyObject != &own && resolve(event.a) == a && resolve(event.b) == b) {
            deliverTo(*bodyObject, contact, event);
        }
    };
    tell(a, b);
    // The first side's callbacks may have destroyed either collider.
    a = resolve(event.a);
    b = resolve(event.b);
    tell(b, a);
}

void PhysicsWorld::deliverTo(GameObject& object, const Contact& contact, const Event& event) {
    // The count is fixed before the first callback, so components added by one do not hear this
    // event. Going by index stays valid if the array grows meanwhile.
    const std::size_t count = object.components_.size();
    for (std::size_t j = 1; j < count; ++j) {
        Component* c = object.components_[j].get();
        if (!c->enableDelivered_) {
            continue;
        }
        // An earlier callback may have switched the object off or destroyed it.
        if (!object.activeInHierarchy() || object.tearingDown_ || object.destroyRequested()) {
            return;
        }
        if (event.trigger) {
            switch (event.phase) {
                case Phase::Enter:
                    c->guarded("onTriggerEnter", [&] { c->onTriggerEnter(contact); });
                    break;
                case Phase::Stay:
                    c->guarded("onTriggerStay", [&] { c->onTriggerStay(contact); });
                    break;
                case Phase::Exit:
                    c->guarded("onTriggerExit", [&] { c->onTriggerExit(contact); });
                    break;
            }
        } else {
            switch (event.phase) {
                case Phase::Enter:
                    c->guarded("onCollisionEnter", [&] { c->onCollisionEnter(contact); });
                    break;
                case Phase::Stay:
                    c->guarded("onCollisionStay", [&] { c->onCollisionStay(contact); });
                    break;
                case Phase::Exit:
                    c->guarded("onCollisionExit", [&] { c->onCollisionExit(contact); });
                    break;
            }
        }
    }
}

/* QUERIES */

namespace {

// Every fixture the ray crosses, not only the nearest. The queries hold their callback by reference, not
// in a std::function, so a cast allocates nothing (the ship casts every frame).
template <class OnHit>
struct RayQuery final : b2RayCastCallback {
    // Keeps only a pointer to the caller's callable, which must live until the cast is over.
    explicit RayQuery(OnHit& hit) : onHit(&hit) {}
    OnHit* onHit;
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                        float fraction) override {
        (*onHit)(fixture, point, normal, fraction);
        // 1 goes on with the ray at full length. Returning fraction would cut it at this hit, and
        // 0 would end the cast.
        return 1.0f;
    }
};

template <class OnFixture>
struct PointQuery final : b2QueryCallback {
    explicit PointQuery(OnFixture& fixture) : onFixture(&fixture) {}
    OnFixture* onFixture;
    b2Vec2 at;
    bool ReportFixture(b2Fixture* fixture) override {
        // The query reports fixtures whose bounds overlap the small box, and those bounds are
        // larger than the shape, so the exact test is still needed.
        if (fixture->TestPoint(at)) {
            (*onFixture)(fixture);
        }
        return true;
    }
};

b2AABB around(glm::vec2 point) {
    b2AABB box;
    box.lowerBound.Set(point.x - b2_linearSlop, point.y - b2_linearSlop);
    box.upperBound.Set(point.x + b2_linearSlop, point.y + b2_linearSlop);
    return box;
}

}  // namespace

int PhysicsWorld::raycast(glm::vec2 origin, glm::vec2 direction, float distance, LayerMask mask,
                          std::span<RaycastHit> hits) {
    return raycast(origin, direction, distance, mask, hits, queriesHitTriggers);
}

int PhysicsWorld::raycast(glm::vec2 origin, glm::vec2 direction, float distance, LayerMask mask,
                          std::span<RaycastHit> hits, bool hitTriggers) {
    const float length = glm::length(direction);
    // The negated comparisons also turn away NaN. A distance of 0 is allowed and finds only what
    // holds the origin; an infinite one is cut to kLongestCast below.
    if (hits.empty() || !(length > 0.0f) || !std::isfinite(length) || !(distance >= 0.0f)) {
        return 0;
    }
    // Lets the cast see what the game moved since the last step. During a step this is skipped,
    // since transforms are synced there already and fixtures may not be changed while Box2D is
    // stepping.
    if (!stepping_) {
        syncTransforms();
    }
    const glm::vec2 dir = direction / length;
    distance = std::min(distance, kLongestCast);
    std::vector<CastHit>& found = castScratch_;
    found.clear();
    const auto keep = [&](b2Fixture* fixture, b2Vec2 point, b2Vec2 normal, float fraction) {
        Collider* collider = resolve(unpack(fixture));
        if (collider == nullptr || !mask.contains(collider->gameObject().layer()) ||
            (fixture->IsSensor() && !hitTriggers)) {
            return;
        }
        // A collider of several fixtures is reported once, at its nearest hit: parts crossed at
        // fractions 0.5 and 0.3 give a single hit at 0.3, whichever comes first.
        for (CastHit& f : found) {
            if (f.collider == collider) {
                if (fraction < f.fraction) {
                    f = CastHit{collider, {point.x, point.y}, {normal.x, normal.y}, fraction};
                }
                return;
            }
        }
        found.push_back(CastHit{collider, {point.x, point.y}, {normal.x, normal.y}, fraction});
    };

    // Colliders holding the origin are hit at once, facing back along the ray.
    auto onInside = [&](b2Fixture* fixture) {
        keep(fixture, b2Vec2(origin.x, origin.y), b2Vec2(-dir.x, -dir.y), 0.0f);
    };
    // Box2D's ray casts do not report a polygon or circle the ray starts inside, so those are
    // found by a point query. Their fraction of 0 cannot be beaten by a later ray hit on another
    // part.
    PointQuery inside(onInside);
    inside.at.Set(origin.x, origin.y);
    world_->QueryAABB(&inside, around(origin));

    // Box2D asserts that a ray has some length, so a cast of distance 0 ends with the point query.
    if (distance > 0.0f) {
        auto onHit = [&](b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) {
            keep(fixture, point, normal, fraction);
        };
        RayQuery ray(onHit);
        const glm::vec2 end = origin + dir * distance;
        world_->RayCast(&ray, b2Vec2(origin.x, origin.y), b2Vec2(end.x, end.y));
    }

    // Box2D reports hits in the order of its tree, not by distance. Equal fractions are settled by
    // slot index, so the result does not depend on that order.
    std::sort(found.begin(), found.end(), [](const CastHit& l, const CastHit& r) {
        if (l.fraction != r.fraction) {
            return l.fraction < r.fraction;
        }
        return l.collider->id().index < r.collider->id().index;
    });
    // When hits is too small the farthest are left out; the return value counts what was written,
    // not what was found.
    const std::size_t n = std::min(found.size(), hits.size());
    for (std::size_t i = 0; i < n; ++i) {
        const CastHit& f = found[i];
        // The fraction is of the distance after the cut to kLongestCast: 0.25 of a 10 unit cast
        // gives a hit at 2.5.
        hits[i] = RaycastHit{f.collider, f.point, f.normal, f.fraction * distance, f.fraction};
    }
    return static_cast<int>(n);
}

int PhysicsWorld::linecast(glm::vec2 start, glm::vec2 end, LayerMask mask, std::span<RaycastHit> hits) {
    const glm::vec2 along = end - start;
    const float length = glm::length(along);
    if (!(length > 0.0f)) {
        // A cast of no length finds what holds its point.
        return raycast(start, glm::vec2(0.0f, 1.0f), 0.0f, mask, hits);
    }
    // raycast normalises along itself, so the hit fractions run from 0 at start to 1 at end.
    const int n = raycast(start, along, length, mask, hits);
    return n;
}

Collider* PhysicsWorld::overlapPoint(glm::vec2 point, LayerMask mask) {
    if (!stepping_) {
        syncTransforms();
    }
    Collider* best = nullptr;
    auto onFixture = [&](b2Fixture* fixture) {
        Collider* collider = resolve(unpack(fixture));
        // Where colliders overlap, the lowest slot index wins, whatever order Box2D reports them
        // in. Triggers are found too: queriesHitTriggers is not looked at here.
        if (collider != nullptr && mask.contains(collider->gameObject().layer()) &&
            (best == nullptr || collider->id().index < best->id().index)) {
            best = collider;
        }
    };
    PointQuery query(onFixture);
    query.at.Set(point.x, point.y);
    world_->QueryAABB(&query, around(point));
    return best;
}

}  // namespace engine
