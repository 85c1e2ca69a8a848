#include "level/GravityParticleCopies.h"

#include "engine/GameObject.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "level/GravityParticles.h"
#include "level/PoolManager.h"
#include "world/ObstacleBase.h"

namespace game {

engine::ParticleSystem* GravityParticleCopies::Copy(const engine::Template& effect, ObstacleBase& obstacle,
                                                    glm::vec3 position, glm::quat rotation) {
    engine::GameObject& copy = PoolManager::Spawn(effect, position, rotation);
    auto* particles = copy.getComponent<engine::ParticleSystem>();
    if (particles == nullptr) {
        PoolManager::Despawn(copy);
        return nullptr;
    }
    // Where a new copy would stand: at the place, under the obstacle, at the template's own scale.
    copy.transform().setParent(&obstacle.transform(), false);
    copy.transform().setPosition(position);
    copy.transform().setRotation(rotation);
    copy.transform().setLocalScale(effect.root().scale);
    // Shown by the obstacle only; a copy shown in its last use starts hidden and stopped like a new one.
    particles->stop(true, engine::ParticleSystem::StopBehavior::StopEmittingAndClear);
    particles->setEnabled(true);
    held_.push_back({particles, particles->startLifetime, particles->startColor});
    return particles;
}

engine::ParticleSystem* GravityParticleCopies::Attach(const engine::Template& effect, ObstacleBase& obstacle,
                                                      glm::vec3 position, glm::quat rotation) {
    engine::ParticleSystem* particles = Copy(effect, obstacle, position, rotation);
    if (particles != nullptr) {
        GravityParticles::Prepare(*particles, obstacle);
    }
    return particles;
}

void GravityParticleCopies::Release() {
    for (const Held& held : held_) {
        if (engine::ParticleSystem* particles = held.particles.get()) {
            particles->startLifetime = held.startLifetime;
            particles->startColor = held.startColor;
            particles->stop(true, engine::ParticleSystem::StopBehavior::StopEmittingAndClear);
            PoolManager::Despawn(particles->gameObject());
        }
    }
    held_.clear();
}

}  // namespace game
