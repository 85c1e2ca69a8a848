/*
 * Replays a particle hierarchy backwards by simulating it afresh at ever shorter times, one step
 * per frame. awake collects the systems, Play records the start time, and Rewind derives from it
 * how far back to begin before starting the coroutine.
 */
#include "run/SimulateParticleSystemRewind.h"

#include "engine/GameObject.h"
#include "engine/ParticleSystem.h"
#include "engine/Routine.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"

#include <algorithm>

namespace game {

namespace {

// Walks depth first, with an object's own systems ahead of its children's.
void gather(engine::GameObject& object, std::vector<engine::ParticleSystem*>& out) {
    for (engine::ParticleSystem* system : object.getComponents<engine::ParticleSystem>()) {
        out.push_back(system);
    }
    for (engine::Transform* child : object.transform().children()) {
        gather(child->gameObject(), out);
    }
}

}  // namespace

void SimulateParticleSystemRewind::registerType(engine::TypeRegistry& types) {
    types.component<SimulateParticleSystemRewind>("SimulateParticleSystemRewind");
}

void SimulateParticleSystemRewind::awake() {
    collect();
}

void SimulateParticleSystemRewind::collect() {
    main_ = gameObject().getComponent<engine::ParticleSystem>();
    hierarchy_.clear();
    gather(gameObject(), hierarchy_);
}

void SimulateParticleSystemRewind::Play(glm::vec3 position) {
    lastPlayTime_ = engine::Time::time();
    transform().setPosition(position);
    // Without a system on this object nothing is shown, but the position and play time are already
    // updated.
    if (main_ == nullptr) {
        return;
    }
    main_->simulate(0.0f, true, true);
    main_->play(true);
}

engine::RoutineHandle SimulateParticleSystemRewind::Rewind(glm::vec3 position, float rewindSpeedModifier,
                                                           float& duration) {
    transform().setPosition(position);
    const float configured = main_ != nullptr ? main_->duration : 0.0f;
    // With a configured duration of 2, a rewind 0.5 seconds after Play starts at 0.5, and one
    // after 3 seconds starts at 2. The routine takes this by value, so the caller's figure is not
    // counted down.
    duration = std::min(static_cast<float>(engine::Time::time() - lastPlayTime_), configured);
    return startRoutine(RewindRoutine(duration, rewindSpeedModifier));
}

engine::Routine SimulateParticleSystemRewind::RewindRoutine(float duration, float rewindSpeedModifier) {
    if (main_ == nullptr) {
        co_return;
    }
    main_->stop(true, engine::ParticleSystem::StopBehavior::StopEmittingAndClear);
    std::vector<bool> autoSeeds;
    autoSeeds.reserve(hierarchy_.size());
    for (engine::ParticleSystem* system : hierarchy_) {
        // Saved in hierarchy order and restored by index, so hierarchy_ must not change while the
        // routine runs.
        autoSeeds.push_back(system->useAutoRandomSeed);
        system->useAutoRandomSeed = false;
    }
    while (true) {
        // Simulating before the test makes the last pass show the effect at its start. From 1.0
        // with modifier 2 and frames of 0.25 seconds, the passes use 1.0, 0.5 and 0.
        main_->simulate(duration, true, true);
        if (duration <= 0.0f) {
            break;
        }
        co_await engine::WaitFrame{};
        duration -= rewindSpeedModifier * engine::Time::smoothDeltaTime();
    }
    for (std::size_t i = 0; i < hierarchy_.size(); ++i) {
        hierarchy_[i]->useAutoRandomSeed = autoSeeds[i];
    }
}

}  // namespace game
