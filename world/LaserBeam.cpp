#include "world/LaserBeam.h"

#include "engine/GameObject.h"
#include "engine/LineRenderer.h"
#include "engine/ParticleSystem.h"
#include "engine/Transform.h"

#include <glm/geometric.hpp>

namespace game {

void LaserBeam::Init(glm::vec3 leftStart, glm::vec3 rightStart) {
    const glm::vec3 o = laserBeamStartLocalPositionOffset;
    // Set in place: a pooled beam keeps its two points' storage.
    const auto place = [](engine::LineRenderer* line, glm::vec3 from, glm::vec3 to) {
        if (line != nullptr) {
            line->setPositionCount(2);
            line->setPosition(0, from);
            line->setPosition(1, to);
        }
    };
    place(leftLineRenderer, leftStart - o, rightStart + o);
    place(rightLineRenderer, rightStart + o, leftStart - o);
    if (leftParticleSystem != nullptr && rightParticleSystem != nullptr) {
        // Particles running along the beam live as long as they take to cross it, and already cover it.
        const float lifetime = glm::distance(leftStart, rightStart);
        const std::pair<engine::ParticleSystem*, glm::vec3> systems[] = {{leftParticleSystem, leftStart},
                                                                         {rightParticleSystem, rightStart}};
        for (const auto& [system, at] : systems) {
            system->gameObject().setActive(true);
            system->transform().setLocalPosition(at);
            system->startLifetime = engine::MinMax(lifetime);
            system->simulate(lifetime);
            system->play();
        }
    }
}

void LaserBeam::UpdateLeftLaserBeamEndLocalPosition(glm::vec3 end) {
    if (leftLineRenderer != nullptr) {
        leftLineRenderer->setPosition(1, end + laserBeamStartLocalPositionOffset);
    }
}

void LaserBeam::UpdateRightLaserBeamEndLocalPosition(glm::vec3 end) {
    if (rightLineRenderer != nullptr) {
        rightLineRenderer->setPosition(1, end - laserBeamStartLocalPositionOffset);
    }
}

void LaserBeam::ToggleBeamEnabled(bool isEnabled) {
    isBeamEnabled_ = isEnabled;
    for (engine::GameObject* parent : {leftBeamGfxParent, rightBeamGfxParent}) {
        if (parent != nullptr) {
            parent->setActive(isEnabled);
        }
    }
}

}  // namespace game
