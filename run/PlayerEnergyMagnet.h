#pragma once
// PlayerEnergyMagnet: two particle systems that draw a pick-up magnet's pull at the ship's sides, over the
// reach Init is given. The game does not switch a magnet on yet.

#include "engine/Component.h"
#include "engine/ObjectRef.h"
#include "engine/ParticleSystem.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class PlayerEnergyMagnet : public engine::Component {
public:
    engine::ComponentRef<engine::ParticleSystem> psRight;
    engine::ComponentRef<engine::ParticleSystem> psLeft;

    // The systems placed for a reach: the right one at -distance, the left at 2 x distance, each living
    // distance / 2 seconds.
    void Init(float magnetDistnace);
    void Play();
    void Stop();

    static void registerType(engine::TypeRegistry& types);
};

}  // namespace game
