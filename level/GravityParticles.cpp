/*
 * Fetches the background's effect and readies a placed copy for its obstacle, which from then on
 * controls when it shows.
 */
#include "level/GravityParticles.h"

#include "engine/GameObject.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "world/Background.h"
#include "world/ObstacleBase.h"

namespace game {

std::shared_ptr<const engine::Template> GravityParticles::Template() {
    const Background* background = Background::Instance();
    return background != nullptr ? background->GravityParticleSystemTemplate() : nullptr;
}

void GravityParticles::Prepare(engine::ParticleSystem& particles, ObstacleBase& obstacle) {
    // Settings must be final by now: particles made in these five seconds would miss a lifetime
    // changed later.
    particles.simulate(PREWARM_SECONDS);
    particles.play();
    particles.setEnabled(false);
    obstacle.RelatedRenderers().push_back(&particles);
    obstacle.RelatedParticleSystems().push_back(&particles);
}

}  // namespace game
