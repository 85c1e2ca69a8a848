/*
 * Measures the orb's velocity while it waits, then flies it to the ship with two routines that
 * share velocity_, the smooth time and two flags. lateUpdate writes the velocity until Collect
 * sets isBeingCollected_; after that CollectRoutine steers with it. DespawnRoutine runs beside
 * CollectRoutine, so the orb keeps closing on the core while it shrinks, and it stops both before
 * the object goes back to the pool. onEnable resets this state, because a pooled orb comes back
 * with zero scale.
 */
#include "run/CollectableOrbGfx.h"

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "level/PoolManager.h"
#include "run/AudioManager.h"
#include "run/FlightArc.h"
#include "run/Player.h"
#include "run/SmoothDamp.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <optional>

namespace game {

namespace {

// Empty while there is no ship; the flight then skips its movement for that frame and tries again
// on the next.
std::optional<glm::vec3> shipCore() {
    const Player* ship = Player::Instance();
    if (ship == nullptr) {
        return std::nullopt;
    }
    return ship->PlayerCoreGfx().transform().position();
}

}  // namespace

void CollectableOrbGfx::registerType(engine::TypeRegistry& types) {
    types.component<CollectableOrbGfx>("CollectableOrbGfx")
        .field("spriteRenderer", &CollectableOrbGfx::spriteRenderer)
        .field("particleSys", &CollectableOrbGfx::particleSys);
}

void CollectableOrbGfx::onEnable() {
    isBeingCollected_ = false;
    isBeingDespawned_ = false;
    // Without this, the first lateUpdate would divide the distance from the orb's last place by a
    // single frame's time.
    previousPosition_ = transform().position();
    collectedSmoothDamp_ = 1.0f;
    velocity_ = glm::vec3(0.0f);
    transform().setLocalScale(glm::vec3(1.0f));
    if (engine::SpriteRenderer* sprite = spriteRenderer.get()) {
        sprite->setColor(sprite->color().withAlpha(1.0f));
    }
    if (engine::ParticleSystem* particles = particleSys.get()) {
        engine::Colour colour = particles->startColor.color();
        particles->startColor = engine::MinMaxColor(colour.withAlpha(1.0f));
    }
}

void CollectableOrbGfx::lateUpdate() {
    const float dt = engine::Time::smoothDeltaTime();
    // A zero frame time would divide by zero. Once the orb is taken, measuring would overwrite the
    // velocity the flight steers with.
    if (isBeingCollected_ || dt <= 0.0f) {
        return;
    }
    const glm::vec3 position = transform().position();
    velocity_ = (position - previousPosition_) / dt;
    previousPosition_ = position;
}

void CollectableOrbGfx::Collect() {
    isBeingCollected_ = true;
    startRoutine(CollectRoutine());
    AudioManager::Get().OnOrbCollected();
}

void CollectableOrbGfx::startDespawn() {
    isBeingDespawned_ = true;
    startRoutine(DespawnRoutine());
}

engine::Routine CollectableOrbGfx::CollectRoutine() {
    const double collectTime = engine::Time::time();
    const float side = engine::Random::game().range(-1.0f, 1.0f);
    while (true) {
        const float dt = engine::Time::smoothDeltaTime();
        const double sinceCollect = engine::Time::time() - collectTime;
        // The share is clamped so a long frame lands on the target and not past it. At dt 0.02 the
        // share is 0.0675, so 1.0 falls to 0.9325 and then to about 0.87.
        collectedSmoothDamp_ = std::lerp(collectedSmoothDamp_, MIN_SMOOTH_DAMP,
                                         std::clamp(dt * SMOOTH_TIME_DECAY_RATE, 0.0f, 1.0f));
        if (const std::optional<glm::vec3> core = shipCore()) {
            const glm::vec3 position = transform().position();
            if (sinceCollect >= ARC_MOVEMENT_DELAY) {
                velocity_ = bendFlight(velocity_, side, glm::distance(position, *core),
                                       ARC_MOVEMENT_REFERENCE_DISTANCE);
            }
            transform().setPosition(smoothDamp(position, *core, velocity_, collectedSmoothDamp_, dt));
            // The flag is needed because this loop goes on during the shrink and would start it
            // again each frame.
            if (!isBeingDespawned_ && glm::distance(transform().position(), *core) <= DESPAWN_DISTANCE &&
                sinceCollect > DELAY_BEFORE_DESPAWN) {
                startDespawn();
                AudioManager::Get().OnOrbAbsorbed();
            }
        }
        // Outside the core test, so an orb also goes when the run ends with no ship.
        if (!isBeingDespawned_ && Player::gameState() == GameState::GameOver) {
            startDespawn();
        }
        co_await engine::WaitFrame{};
    }
}

engine::Routine CollectableOrbGfx::DespawnRoutine() {
    if (const std::optional<glm::vec3> core = shipCore()) {
        const glm::vec3 toShip = *core - transform().position();
        const float length = glm::length(toShip);
        if (Player* ship = Player::Instance()) {
            ship->PlayCollectedCurrencyParticle(length > 0.0f ? toShip / length : glm::vec3(0.0f),
                                                ABSORB_BURST_DISTANCE);
        }
    }
    float elapsed = 0.0f;
    while (true) {
        elapsed += engine::Time::smoothDeltaTime();
        // The factor 4 reaches zero scale at 0.25 s, the same moment as SCALE_DURATION_ON_COLLECT;
        // change them together.
        transform().setLocalScale(glm::vec3(std::lerp(1.0f, 0.0f, std::clamp(elapsed * 4.0f, 0.0f, 1.0f))));
        if (elapsed > SCALE_DURATION_ON_COLLECT) {
            transform().setLocalScale(glm::vec3(0.0f));
            // CollectRoutine has no exit of its own, so it must be stopped here.
            stopAllRoutines();
            PoolManager::Despawn(gameObject());
            co_return;
        }
        co_await engine::WaitFrame{};
    }
}

}  // namespace game
