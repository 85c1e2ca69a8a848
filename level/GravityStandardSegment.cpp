/*
 * Extends the standard build with a gravity-field stop at each wall and a pair of opposed particle
 * copies. The base class creates the walls first; InstantiateObstacles then goes over the finished
 * list to decorate them and switch off their hole change. Dash positions are made through
 * CreateGravityFieldDashPosition, which also tells the spawner about the newest one, so the order
 * of calls decides which position the spawner holds.
 */
#include "level/GravityStandardSegment.h"

#include "engine/BlockStore.h"
#include "engine/GameObject.h"
#include "engine/ParticleSystem.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "level/GravityParticles.h"
#include "level/SegmentSpawner.h"
#include "world/GravityFieldObstacle.h"

#include <glm/gtc/constants.hpp>

#include <typeinfo>

namespace game {

namespace {
// A hole this wide (half width 10) gives the particles the template's own lifetime.
constexpr float LifetimeHalfWidth = 10.0f;
}  // namespace

DashPositionPtr GravityStandardSegment::CreateGravityFieldDashPosition(glm::vec3 position,
                                                                       bool shouldActivateNextSegment,
                                                                       ObstacleBase& obstacle) {
    // The cast is checked because the dash position works on the field itself; a plain wall throws
    // before the spawner's last position changes.
    auto* field = dynamic_cast<GravityFieldObstacle*>(&obstacle);
    if (field == nullptr) {
        throw std::bad_cast();
    }
    auto dashPosition =
        engine::makeRecycled<GravityFieldDashPosition>(position, shouldActivateNextSegment, this, field);
    if (SegmentSpawner* spawner = SegmentSpawner::Instance()) {
        spawner->setLastDashPosition(dashPosition);
    }
    return dashPosition;
}

void GravityStandardSegment::AddPlayerDashPositionInsideSegment(
    ObstacleBase& obstacle, ObstacleBase* previousObstacle, bool isLastObstacle,
    const std::vector<ObstacleBase*>* obstacleSiblings) {
    StandardSegment::AddPlayerDashPositionInsideSegment(obstacle, previousObstacle, isLastObstacle,
                                                        obstacleSiblings);
    // Takes just the wall's height; x is 0, the centre line. The base class's positions are
    // already in the list, so this one follows them.
    const glm::vec3 at(0.0f, obstacle.transform().position().y, 0.0f);
    PlayerDashPositions.push_back(CreateGravityFieldDashPosition(at, false, obstacle));
}

void GravityStandardSegment::InstantiateObstacles() {
    StandardSegment::InstantiateObstacles();
    const std::shared_ptr<const engine::Template> effect = GravityParticles::Template();
    // Multiplying on the right turns the effect half way round its own Y axis, after the
    // template's rotation. The identity is a filler for the case without an effect, where it is
    // not used.
    const glm::quat turned =
        effect ? effect->root().rotation * glm::angleAxis(glm::pi<float>(), glm::vec3(0.0f, 1.0f, 0.0f))
               : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    for (ObstacleBase* obstacle : Obstacles) {
        // The dash positions were made for fields: every wall is one.
        auto* wall = static_cast<GravityFieldObstacle*>(obstacle);
        if (effect) {
            const glm::vec3 at = wall->transform().position();
            // The particles cross the hole from its centre: their lifetime follows its width.
            engine::ParticleSystem* first =
                wall->ParticleCopies.Copy(*effect, *wall, at, effect->root().rotation);
            if (first != nullptr) {
                // A half width of 5 gives a scale of 0.5 and halves both ends of the lifetime
                // range; 15 gives 1.5. This must come before Prepare, which already emits
                // particles, and is why Copy is used here and not Attach.
                const float scale = wall->Gfx().HalfHoleWidth() / LifetimeHalfWidth;
                first->startLifetime.min *= scale;
                first->startLifetime.max *= scale;
                GravityParticles::Prepare(*first, *wall);
                if (engine::ParticleSystem* second = wall->ParticleCopies.Copy(*effect, *wall, at, turned)) {
                    // Copies the range already scaled; multiplying again would apply the hole's
                    // width twice.
                    second->startLifetime = first->startLifetime;
                    GravityParticles::Prepare(*second, *wall);
                }
            }
        }
        // The ship's field state starts the hole closing when it enters the field.
        wall->setModifyHoleWidthOverTimeEnabled(false);
    }
}

}  // namespace game
