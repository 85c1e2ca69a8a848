/*
 * Places and resizes two lines that run in opposite directions over the same hole. Point 0 of each
 * stays at its own edge and point 1 is the end that moves, so Init, which gives the lines their
 * two points, has to come before the end updates. Switching the beam on or off shows or hides the
 * parent objects and leaves the points where they were.
 */
#include "world/LaserBeam.h"

#include "engine/GameObject.h"
#include "engine/LineRenderer.h"
#include "engine/ParticleSystem.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"

#include <glm/geometric.hpp>

namespace game {

void LaserBeam::registerType(engine::TypeRegistry& types) {
    // Here required() belongs to the field just before it: the two charge-up systems, which the
    // laser obstacle uses without a null check.
    types.component<LaserBeam>("LaserBeam")
        .field("laserBeamStartLocalPositionOffset", &LaserBeam::laserBeamStartLocalPositionOffset)
        .field("leftLineRenderer", &LaserBeam::leftLineRenderer)
        .field("rightLineRenderer", &LaserBeam::rightLineRenderer)
        .field("leftParticleSystem", &LaserBeam::leftParticleSystem)
        .field("rightParticleSystem", &LaserBeam::rightParticleSystem)
        .field("leftBeamGfxParent", &LaserBeam::leftBeamGfxParent)
        .field("rightBeamGfxParent", &LaserBeam::rightBeamGfxParent)
        .field("leftChargeUpParticleSystem", &LaserBeam::leftChargeUpParticleSystem)
        .required()
        .field("rightChargeUpParticleSystem", &LaserBeam::rightChargeUpParticleSystem)
        .required();
}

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
    // With edges at x -1 and 1 and an offset of 0.05, the left line runs from -1.05 to 1.05 and
    // the right one from 1.05 to -1.05.
    place(leftLineRenderer.get(), leftStart - o, rightStart + o);
    place(rightLineRenderer.get(), rightStart + o, leftStart - o);
    if (leftParticleSystem.get() != nullptr && rightParticleSystem.get() != nullptr) {
        // Particles running along the beam live as long as they take to cross it, and already cover it.
        const float lifetime = glm::distance(leftStart, rightStart);
        const std::pair<engine::ParticleSystem*, glm::vec3> systems[] = {
            {leftParticleSystem.get(), leftStart}, {rightParticleSystem.get(), rightStart}};
        for (const auto& [system, at] : systems) {
            system->gameObject().setActive(true);
            system->transform().setLocalPosition(at);
            // The length serves directly as seconds, which fits particles moving one unit per
            // second: a hole 2 wide gives a lifetime of 2.
            system->startLifetime = engine::MinMax(lifetime);
            system->simulate(lifetime);
            system->play();
        }
    }
}

void LaserBeam::UpdateLeftLaserBeamEndLocalPosition(glm::vec3 end) {
    if (engine::LineRenderer* line = leftLineRenderer.get()) {
        // The offset points across the hole, so a fully shrunk line keeps some length: with the
        // edge at -1 it still runs from -1.05 to -0.95.
        line->setPosition(1, end + laserBeamStartLocalPositionOffset);
    }
}

void LaserBeam::UpdateRightLaserBeamEndLocalPosition(glm::vec3 end) {
    if (engine::LineRenderer* line = rightLineRenderer.get()) {
        line->setPosition(1, end - laserBeamStartLocalPositionOffset);
    }
}

void LaserBeam::ToggleBeamEnabled(bool isEnabled) {
    // Set even when both parents are missing, because the laser obstacle reads it to choose its
    // next switch.
    isBeamEnabled_ = isEnabled;
    for (engine::GameObject* parent : {leftBeamGfxParent.get(), rightBeamGfxParent.get()}) {
        if (parent != nullptr) {
            parent->setActive(isEnabled);
        }
    }
}

}  // namespace game
