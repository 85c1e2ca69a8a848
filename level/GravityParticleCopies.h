#pragma once
// GravityParticleCopies: the copies of the background's gravity particle effect one obstacle carries in
// one use. Copies come from the object pool and go back to it when their obstacle is released, each as it
// was handed out, so that an obstacle used again is decorated as a fresh one would be.

#include "engine/ParticleSystem.h"
#include "engine/WeakHandle.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <vector>

namespace engine {
class Template;
}  // namespace engine

namespace game {

class ObstacleBase;

class GravityParticleCopies {
public:
    // A copy at a world place under the obstacle, as the template makes it; nullptr when the effect has
    // no particle system.
    engine::ParticleSystem* Copy(const engine::Template& effect, ObstacleBase& obstacle, glm::vec3 position,
                                 glm::quat rotation);
    // Copy, then Prepare.
    engine::ParticleSystem* Attach(const engine::Template& effect, ObstacleBase& obstacle, glm::vec3 position,
                                   glm::quat rotation);
    // Every copy back to the pool, its settings as they were when it was handed out (a segment scales its
    // lifetime, a game over fades its colour).
    void Release();

private:
    struct Held {
        engine::WeakComponent<engine::ParticleSystem> particles;
        engine::MinMax startLifetime;
        engine::MinMaxColor startColor;
    };
    std::vector<Held> held_;
};

}  // namespace game
