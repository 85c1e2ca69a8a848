#pragma once
// EnemyController: an enemy of the mini-game. It glides after its target (the ship) with a smoothed
// motion capped at maxSpeed and keeps facing it. A bullet ("Parcel") kills it: its body goes dark, its
// death particles burst and it goes back to the pool when they are over. Touching the ship ("Player")
// takes it away at once, with an impact effect, and costs the player a life.
//
// Contacts are the engine's 2D ones: the arena is one plane.

#include "engine/Component.h"
#include "engine/ObjectRef.h"
#include "engine/ParticleSystem.h"
#include "engine/SpriteRenderer.h"
#include "engine/Template.h"
#include "engine/WeakHandle.h"
#include "level/PoolManager.h"

#include <glm/vec3.hpp>

#include <memory>

namespace engine {
class Collider;
class TypeRegistry;
}  // namespace engine

namespace skarnet {

class GameController;

class EnemyController : public engine::Component, public game::Spawnable {
public:
    static void registerType(engine::TypeRegistry& types);

    engine::WeakObject target;
    GameController* gc = nullptr;
    engine::ComponentRef<engine::ParticleSystem> ps;
    engine::ComponentRef<engine::SpriteRenderer> sr;
    // A self-removing effect placed where the enemy touched the ship; may be none.
    std::shared_ptr<const engine::Template> impactEffect;
    float smoothTime = 0.3f;
    float maxSpeed = 1.0f;
    glm::vec3 velocity{0.0f};
    // False in a new enemy and again at each hand-out from the pool (not at the first frame: a bullet can
    // meet an enemy in the physics step before its first frame starts it).
    bool killed = false;

    // A hit by this bullet object: nothing when already killed or the bullet has killed before.
    void EnemyKilled(engine::GameObject& bulletObject);

    void awake() override;
    void update() override;
    void onCollisionEnter(const engine::Contact& contact) override;
    void onTriggerEnter(const engine::Contact& contact) override;
    void OnSpawn() override;

private:
    void touchedShip();
    engine::Collider* collider_ = nullptr;
};

}  // namespace skarnet
