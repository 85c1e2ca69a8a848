/*
 * Runs arcade pick-ups from spawn to collection, sharing the score value and the presented and
 * taken counts held by the router's arcade rules. Init settles the kind first, then the graphics,
 * then the score amount, because each step builds on the one before. Collect pays through the base
 * class and then updates the rules. The chain-dash kind adds a per-frame flight to the ship,
 * started by Init and stopped by Collect.
 */
#include "run/CollectableArcadePowerUp.h"

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "run/CameraController.h"
#include "run/CollectablePowerUpGfx.h"
#include "run/CollectablesController.h"
#include "run/FlightArc.h"
#include "run/Player.h"
#include "run/SmoothDamp.h"

#include <fmt/format.h>

#include <numeric>
#include <stdexcept>

namespace game {



namespace {

ArcadeModeBehaviour* arcadeRules() {
    CollectablesController* router = CollectablesController::Instance();
    return router != nullptr ? &router->arcade() : nullptr;
}

}  // namespace

CollectablePowerUpGfx* CollectableArcadePowerUp::collectablePowerUpGfx() const {
    engine::GameObject* gfx = gfx_.get();
    return gfx != nullptr ? gfx->getComponent<CollectablePowerUpGfx>() : nullptr;
}

void CollectableArcadePowerUp::SpawnCollectableCurrencyGfx() {
    CollectableCurrency::SpawnCollectableCurrencyGfx();
    // The base method leaves no graphics when the record or its template is missing, which is
    // accepted here; graphics of another type throw.
    if (gfx_.get() != nullptr && collectablePowerUpGfx() == nullptr) {
        throw std::invalid_argument(fmt::format(
            "{}: the graphics of an arcade power-up must be power-up graphics", gameObject().name()));
    }
}

void CollectableArcadePowerUp::Init() {
    CollectableBase::Init();
    ArcadeModeBehaviour* rules = arcadeRules();
    if (randomizePowerUp && collectableBehaviour) {
        const core::CollectableType next = collectableBehaviour->GetArcadeCollectableType();
        if (next != collectableType) {
            collectableType = next;
            // Dropping the old graphics empties gfx_, so the cache call below builds the new
            // kind's; with an unchanged kind, graphics still held are kept.
            releaseGfx();
        }
    }
    CacheCollectableCurrencyGfx();
    if (collectableType == core::CollectableType::ArcadeScore && rules != nullptr) {
        scoreAmount = rules->CurrentScoreCollectableValue();
        if (CollectablePowerUpGfx* gfx = collectablePowerUpGfx()) {
            gfx->UpdateAmountText(fmt::format("{}", scoreAmount));
        }
        // The amount was read before this raise, so this pick-up keeps the current value and the
        // raise counts for the next one.
        if (isAlwaysCollected) {
            rules->IncreaseCurrentScoreCollectableValue();
        }
    }
    if (!isAlwaysCollected && rules != nullptr) {
        rules->PowerUpsCount += 1;
    }
}

void CollectableArcadePowerUp::Collect() {
    const core::CollectableType taken = collectableType;
    CollectableCurrency::Collect();
    if (isAlwaysCollected) {
        return;
    }
    if (ArcadeModeBehaviour* rules = arcadeRules()) {
        if (taken == core::CollectableType::ArcadeScore) {
            rules->IncreaseCurrentScoreCollectableValue();
        }
        rules->CollectedPowerUpsCount += 1;
    }
}

void CollectableArcadePowerUp::registerType(engine::TypeRegistry& types) {
    auto type = types.component<CollectableArcadePowerUp>("CollectableArcadePowerUp");
    fields(type);
}

/* CHAIN-DASH SCORE */

void CollectableArcadeScoreChainDash::Init() {
    CollectableArcadePowerUp::Init();
    startRoutine(FlightRoutine());
}

void CollectableArcadeScoreChainDash::Collect() {
    CollectableArcadePowerUp::Collect();
    // The flight loop has no end of its own, so it is stopped before the object returns to the
    // pool. The despawn is needed here because the inherited collect does not hand back the root.
    stopAllRoutines();
    PoolManager::Despawn(root());
}

engine::Routine CollectableArcadeScoreChainDash::FlightRoutine() {
    collectedSmoothDamp_ = 1.0f;
    engine::Random& random = engine::Random::game();
    const float d = random.range(-1.0f, 1.0f);
    // The side follows the sign of d. With d = 0.4, s is 1: the start is x = -5 with a sideways
    // speed between -10 and -30, so it first heads outward; a negative d mirrors this.
    const float s = d < 0.0f ? -1.0f : 1.0f;
    const CameraController* camera = CameraController::Instance();
    const float top = camera != nullptr ? camera->CameraTop() : transform().position().y;
    transform().setPosition(glm::vec3(-5.0f * s, top + 5.0f, 0.0f));
    velocity_ = glm::vec3(-s * random.range(10.0f, 30.0f), 0.0f, 0.0f);
    while (true) {
        const float dt = engine::Time::smoothDeltaTime();
        // Shrinks the smooth time by a share of what remains: at dt = 0.02 the share is about
        // 0.024, taking 1 to about 0.976. The clamp keeps a long frame from overshooting the
        // minimum.
        collectedSmoothDamp_ = std::lerp(collectedSmoothDamp_, MIN_SMOOTH_DAMP,
                                         std::clamp(dt * SMOOTH_TIME_DECAY_RATE, 0.0f, 1.0f));
        const Player* ship = Player::Instance();
        if (ship != nullptr) {
            const glm::vec3 target = ship->PlayerCoreGfx().transform().position();
            const glm::vec3 position = transform().position();
            velocity_ =
                bendFlight(velocity_, -d, glm::distance(position, target), ARC_MOVEMENT_REFERENCE_DISTANCE);
            transform().setPosition(smoothDamp(position, target, velocity_, collectedSmoothDamp_, dt));
        }
        co_await engine::WaitFrame{};
    }
}

void CollectableArcadeScoreChainDash::registerType(engine::TypeRegistry& types) {
    auto type = types.component<CollectableArcadeScoreChainDash>("CollectableArcadeScoreChainDash");
    fields(type);
}

/* ENERGY */

void CollectableEnergy::registerType(engine::TypeRegistry& types) {
    auto type = types.component<CollectableEnergy>("CollectableEnergy");
    fields(type);
}

// An empty tier list gives 0.
int CollectableEnergyAmount::TotalAmount() const {
    return std::accumulate(energyTierAmounts.begin(), energyTierAmounts.end(), 0);
}

}  // namespace game
