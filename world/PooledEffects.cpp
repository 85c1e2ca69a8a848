/*
 * Small components that set trail lengths, depth, particle seeds and sorting from engine
 * callbacks. The two with a delay share one pattern: onEnable applies a neutral value and starts a
 * routine that waits and then applies the real one, while onDisable stops that routine so that it
 * cannot act after the object is switched off. The trail's own time is read once in awake, before
 * onEnable overwrites it with zero.
 */
#include "world/PooledEffects.h"

#include "engine/GameObject.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/Routine.h"
#include "engine/Time.h"
#include "engine/TrailRenderer.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"

#include <glm/geometric.hpp>

namespace game {

void DistanceBasedTrailRenderer::start() {
    trail_ = gameObject().getComponent<engine::TrailRenderer>();
    previousPosition_ = transform().position();
}

void DistanceBasedTrailRenderer::lateUpdate() {
    if (trail_ == nullptr) {
        return;
    }
    const glm::vec3 at = transform().position();
    const float moved = glm::distance(at, previousPosition_);
    const float dt = engine::Time::smoothDeltaTime();
    // Guards both divisions below against zero. previousPosition_ is kept here, so steps too small
    // to count add up until they pass the threshold.
    if (moved < 1e-5f || dt <= 0.0f) {
        trail_->setTime(0.0f);
        return;
    }
    // Time is distance over speed: 0.5 units in 0.02 s is 25 units per second, so the trail lasts
    // 2.5 / 25 = 0.1 s.
    trail_->setTime(TRAIL_DISTANCE / (moved / dt));
    previousPosition_ = at;
}

void TrailRendererResetter::awake() {
    trailRenderer_ = gameObject().getComponent<engine::TrailRenderer>();
    if (trailRenderer_ != nullptr) {
        trailTime_ = trailRenderer_->time();
    }
}

void TrailRendererResetter::onEnable() {
    if (trailRenderer_ == nullptr) {
        return;
    }
    trailRenderer_->clear();
    trailRenderer_->setTime(0.0f);
    // self is a parameter, not a capture: a coroutine copies its parameters into its frame, while
    // captures would die with the temporary lambda before the wait ends.
    pending_ = startRoutine([](TrailRendererResetter* self) -> engine::Routine {
        co_await engine::WaitSeconds{self->delay};
        self->trailRenderer_->setTime(self->trailTime_);
    }(this));
}

void TrailRendererResetter::onDisable() {
    stopRoutine(pending_);
}

// Changes the world z alone; x and y keep their current values.
void GridEnergyZOrderSetter::setZ(float z) {
    glm::vec3 p = transform().position();
    p.z = z;
    transform().setPosition(p);
}

void GridEnergyZOrderSetter::onEnable() {
    setZ(0.0f);
    pending_ = startRoutine([](GridEnergyZOrderSetter* self) -> engine::Routine {
        co_await engine::WaitSeconds{self->delay};
        self->setZ(self->zOrder);
    }(this));
}

void GridEnergyZOrderSetter::onDisable() {
    stopRoutine(pending_);
}

void ParticleSeedRandomizer::awake() {
    if (auto* particles = gameObject().getComponent<engine::ParticleSystem>()) {
        particles->useAutoRandomSeed = false;
        // The range starts at 0, so the cast to unsigned loses nothing. The seed is set before
        // play so that the effect starts from it.
        particles->randomSeed = static_cast<std::uint32_t>(engine::Random::game().range(0, 2147483647));
        particles->play(true);
    }
}

void RendererSorter::awake() {
    for (const auto& weak : renderersToSort) {
        // Entries whose renderer no longer exists are skipped.
        if (engine::Renderer* renderer = weak.get()) {
            renderer->setSortingLayer(sortingLayer);
            renderer->setSortingOrder(orderInLayer);
        }
    }
}

void DistanceBasedTrailRenderer::registerType(engine::TypeRegistry& types) {
    types.component<DistanceBasedTrailRenderer>("DistanceBasedTrailRenderer");
}

void TrailRendererResetter::registerType(engine::TypeRegistry& types) {
    types.component<TrailRendererResetter>("TrailRendererResetter")
        .field("delay", &TrailRendererResetter::delay);
}

void GridEnergyZOrderSetter::registerType(engine::TypeRegistry& types) {
    types.component<GridEnergyZOrderSetter>("GridEnergyZOrderSetter")
        .field("zOrder", &GridEnergyZOrderSetter::zOrder)
        .field("delay", &GridEnergyZOrderSetter::delay);
}

void ParticleSeedRandomizer::registerType(engine::TypeRegistry& types) {
    types.component<ParticleSeedRandomizer>("ParticleSeedRandomizer");
}

void RendererSorter::registerType(engine::TypeRegistry& types) {
    types.component<RendererSorter>("RendererSorter")
        .field("sortingLayer", &RendererSorter::sortingLayer)
        .field("orderInLayer", &RendererSorter::orderInLayer);
}

}  // namespace game
