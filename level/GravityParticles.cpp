#include "level/GravityParticles.h"

#include "engine/GameObject.h"
#include "engine/ParticleSystem.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "world/Background.h"
#include "world/ObstacleBase.h"

namespace game {

std::shared_ptr<const engine::Template> GravityParticles::Template() {
    const Background* background = Background::Instance();
    return background != nullptr ? background->GravityParticleSystemTemplate() : nullptr;
}

engine::ParticleSystem* GravityParticles::Copy(const engine::Template& effect, ObstacleBase& obstacle,
                                               glm::vec3 position, glm::quat rotation) {
    engine::GameObject& copy = effect.instantiate(position, rotation, &obstacle.transform());
    return copy.getComponent<engine::ParticleSystem>();
}

void GravityParticles::Prepare(engine::ParticleSystem& particles, ObstacleBase& obstacle) {
    particles.simulate(PREWARM_SECONDS);
    particles.play();
    particles.setEnabled(false);
    obstacle.RelatedRenderers().push_back(&particles);
    obstacle.RelatedParticleSystems().push_back(&particles);
}

engine::ParticleSystem* GravityParticles::Attach(const engine::Template& effect, ObstacleBase& obstacle,
                                                 glm::vec3 position, glm::quat rotation) {
    engine::ParticleSystem* particles = Copy(effect, obstacle, position, rotation);
    if (particles != nullptr) {
        Prepare(*particles, obstacle);
    }
    return particles;
}

void GravityParticles::Remove(ObstacleBase& obstacle) {
    for (engine::ParticleSystem* particles : obstacle.RelatedParticleSystems()) {
        engine::GameObject& copy = particles->gameObject();
        if (copy.transform().parent() != &obstacle.transform() || copy.destroyRequested()) {
            continue;
        }
        // Out of sight and off the obstacle at once; the object itself goes at the end of the frame.
        copy.setActive(false);
        copy.transform().setParent(nullptr, false);
        engine::GameObject::destroy(copy);
    }
}

}  // namespace game
