#pragma once
// GravityParticles: the gravity segments' decoration of their obstacles with copies of the background's
// gravity particle effect. A copy is placed under its obstacle, run ahead so that it is already full, and
// hidden: the obstacle shows it with its own renderers when the camera reaches it. The copies themselves
// are held by GravityParticleCopies.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <memory>

namespace engine {
class ParticleSystem;
class Template;
}  // namespace engine

namespace game {

class ObstacleBase;

class GravityParticles {
public:
    static constexpr float PREWARM_SECONDS = 5.0f;

    // The background's gravity effect; none without a background or without one set (headless builds).
    [[nodiscard]] static std::shared_ptr<const engine::Template> Template();
    // The copy run ahead, playing, hidden and listed with the obstacle's related renderers and particle
    // systems.
    static void Prepare(engine::ParticleSystem& particles, ObstacleBase& obstacle);
};

}  // namespace game
