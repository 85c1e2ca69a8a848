#pragma once
// SimulateParticleSystemRewind: on the root of a burst effect (the ship's explosion, its dissolving). Play
// shows the burst from a position; Rewind later runs it backwards, to empty, by re-simulating it at
// decreasing times: the ship's revive plays its death in reverse until the ship reappears.
//
// The re-simulations give the same particles as the burst that was seen because every effect of the
// hierarchy keeps its seed while the rewind runs (its automatic seed is switched off, and restored at
// the end). The rewind runs on the smoothed frame time, so it holds its frame while game time stands.

#include "engine/Component.h"
#include "engine/RoutineHandle.h"

#include <glm/vec3.hpp>

#include <vector>

namespace engine {
class ParticleSystem;
class TypeRegistry;
}  // namespace engine

namespace game {

class SimulateParticleSystemRewind : public engine::Component {
public:
    void Play(glm::vec3 position);
    // Starts the rewind from where the burst is now (at most its configured duration after its Play);
    // duration receives that time. The rewind takes about duration / rewindSpeedModifier seconds.
    engine::RoutineHandle Rewind(glm::vec3 position, float rewindSpeedModifier, float& duration);

    [[nodiscard]] engine::ParticleSystem* mainParticleSystem() const { return main_; }
    [[nodiscard]] double lastPlayTime() const { return lastPlayTime_; }

    // Content: "SimulateParticleSystemRewind" (no fields: it finds its effects).
    static void registerType(engine::TypeRegistry& types);

    void awake() override;

private:
    engine::Routine RewindRoutine(float duration, float rewindSpeedModifier);
    void collect();

    engine::ParticleSystem* main_ = nullptr;
    std::vector<engine::ParticleSystem*> hierarchy_;
    double lastPlayTime_ = 0.0;
};

}  // namespace game
