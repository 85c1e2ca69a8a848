#pragma once
// The 2D physics of an Engine (Engine::physics): a Box2D world of the enabled colliders, stepped at a fixed
// rate in the frame's physics step, and the queries the game asks between steps.
//
// Step (once per fixedDeltaTime of scaled game time that the frame covers, at most maxStepsPerFrame; none
// while the time scale is 0):
//   1. every collider and kinematic body takes its object's current transform;
//   2. Box2D steps; dynamic bodies write their pose back to their transforms;
//   3. contacts are dispatched: exits, then begins, in the order Box2D found them, then stays for the
//      contacts that began in an earlier step, in the order of the colliders' ids (with the exits of
//      colliders whose new shape or scale no longer touches among them).
// Nothing is dispatched from inside Box2D, so a callback may enable, disable, move or destroy anything;
// a collider that goes away (disabled, its object inactive or destroyed) ends its contacts, and the
// other side hears the exit at the next step. Objects marked for destruction hear nothing more.
// The same inputs give the same contacts in the same order.
//
// The plane: XY (default; rotation about z) or XZ for a top-down scene (rotation about y); 2D points of
// the queries are (x, y) or (x, z) of the world.

#include "engine/Contact.h"
#include "engine/LayerMask.h"
#include "engine/SlotId.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class b2World;
class b2Fixture;

namespace engine {

class Body;
class Collider;
class GameObject;
using ColliderId = SlotId<class Collider>;

enum class PhysicsPlane { XY, XZ };

class PhysicsWorld {
public:
    PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;
    ~PhysicsWorld();

    /* SETTINGS */
    [[nodiscard]] float fixedDeltaTime() const { return fixedDeltaTime_; }
    void setFixedDeltaTime(float seconds);  // > 0; throws std::invalid_argument otherwise
    int maxStepsPerFrame = 8;
    int velocityIterations = 8;
    int positionIterations = 3;
    [[nodiscard]] glm::vec2 gravity() const;
    void setGravity(glm::vec2 gravity);
    [[nodiscard]] PhysicsPlane plane() const { return plane_; }
    void setPlane(PhysicsPlane plane);
    // Queries see triggers unless told otherwise per call.
    bool queriesHitTriggers = true;

    /* LAYERS */
    // Names for LayerMask::of lookups by name; layers start unnamed except 0 ("Default").
    void setLayerName(int layer, std::string name);
    [[nodiscard]] int layerByName(std::string_view name) const;  // -1 when no layer has the name
    [[nodiscard]] LayerMask maskOf(std::initializer_list<std::string_view> names) const;
    // The collision matrix: every pair collides until told otherwise. Symmetric.
    void setLayerCollision(int a, int b, bool collide);
    [[nodiscard]] bool layersCollide(int a, int b) const;

    /* STEPPING */
    // The frame's physics step (Engine::frame calls it): as many fixed steps as the frame's scaled time
    // covers. Returns the number of steps run.
    int advance(float deltaSeconds);
    // One fixed step now, whatever the clock says (tests, tools).
    void step();

    /* QUERIES (the colliders take their current transforms first; from a contact callback they see the
       world as the step left it) */
    // Hits along the ray, nearest first, at most hits.size() of them; returns how many were written. A ray
    // that starts inside a collider hits it at distance 0. One hit per collider.
    int raycast(glm::vec2 origin, glm::vec2 direction, float distance, LayerMask mask,
                std::span<RaycastHit> hits);
    int raycast(glm::vec2 origin, glm::vec2 direction, float distance, LayerMask mask,
                std::span<RaycastHit> hits, bool hitTriggers);
    int linecast(glm::vec2 start, glm::vec2 end, LayerMask mask, std::span<RaycastHit> hits);
    // The first collider (lowest id) that holds the point, or nullptr.
    [[nodiscard]] Collider* overlapPoint(glm::vec2 point, LayerMask mask);
    [[nodiscard]] bool isTouching(const Collider& a, const Collider& b) const;

    /* COLLIDERS */
    [[nodiscard]] Collider* resolve(ColliderId id) const;
    [[nodiscard]] std::size_t colliderCount() const { return live_; }
    // Pairs touching now.
    [[nodiscard]] std::size_t contactCount() const { return pairs_.size(); }
    // Takes every collider and body to its current transform now (queries do it themselves).
    void syncTransforms();

    // 2D point of a world position and back (keeping the third coordinate of like).
    [[nodiscard]] glm::vec2 toPlane(const glm::vec3& world) const;

private:
    friend class Collider;
    friend class Body;
    class Listener;
    class Filter;

    struct PairKey {
        ColliderId a;  // the lower index first
        ColliderId b;
        friend bool operator<(const PairKey& l, const PairKey& r) {
            if (l.a.index != r.a.index) {
                return l.a.index < r.a.index;
            }
            if (l.b.index != r.b.index) {
                return l.b.index < r.b.index;
            }
            if (l.a.generation != r.a.generation) {
                return l.a.generation < r.a.generation;
            }
            return l.b.generation < r.b.generation;
        }
    };
    struct PairState {
        int fixtureContacts = 0;  // a collider may have several fixtures (capsules, edges)
        bool trigger = false;
        bool fresh = true;  // began in the step being dispatched
    };
    enum class Phase : std::uint8_t { Enter, Stay, Exit };
    struct Event {
        Phase phase;
        bool trigger;
        ColliderId a;
        ColliderId b;
    };
    struct CastHit {
        Collider* collider;
        glm::vec2 point;
        glm::vec2 normal;
        float fraction;
    };
    struct Slot {
        Collider* collider = nullptr;
        std::uint32_t generation = 0;
    };

    // Collider side.
    ColliderId registerCollider(Collider& collider);
    void unregisterCollider(Collider& collider);
    void place(Collider& collider);      // into the world at its current transform
    void remove(Collider& collider);     // out of the world; its contacts end
    void rebodyUnder(const Body& body);  // colliders under the body choose their Box2D body again
    void syncCollider(Collider& collider);
    void buildFixtures(Collider& collider);
    void destroyFixtures(Collider& collider);
    void reshape(Collider& collider);
    // Body side.
    void placeBody(Body& body);
    void removeBody(Body& body);

    void beginContact(b2Fixture* a, b2Fixture* b);
    void endContact(b2Fixture* a, b2Fixture* b);
    [[nodiscard]] bool shouldCollide(b2Fixture* a, b2Fixture* b) const;
    void dispatch();
    void deliver(const Event& event);
    void deliverTo(GameObject& object, const Contact& contact, const Event& event);
    void refilterAll();
    // Takes a pair out, keeping its node for the next one (the iterator after it).
    std::map<PairKey, PairState>::iterator erasePair(std::map<PairKey, PairState>::iterator it);

    std::unique_ptr<b2World> world_;
    std::unique_ptr<Listener> listener_;
    std::unique_ptr<Filter> filter_;
    PhysicsPlane plane_ = PhysicsPlane::XY;
    float fixedDeltaTime_ = 1.0f / 60.0f;
    double accumulator_ = 0.0;
    std::array<std::uint32_t, LayerMask::kLayerCount> matrix_{};
    std::array<std::string, LayerMask::kLayerCount> layerNames_{};

    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::size_t live_ = 0;
    std::vector<Collider*> placed_;  // colliders in the world, in the order they came in
    std::vector<Body*> bodies_;      // enabled non-static bodies
    std::map<PairKey, PairState> pairs_;
    // Nodes of ended pairs, reused by the next ones: touching and parting allocates nothing once warm.
    std::vector<std::map<PairKey, PairState>::node_type> spareNodes_;
    std::vector<Event> pending_;  // found since the last dispatch
    std::vector<Event> dispatching_;
    std::vector<CastHit> castScratch_;
    bool stepping_ = false;
    bool reshaping_ = false;
};

}  // namespace engine
