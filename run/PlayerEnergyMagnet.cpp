/*
 * Places two particle systems for a given pull distance and starts or stops the right one. Each
 * reference is resolved at the point of use, and an unset one is skipped.
 */
#include "run/PlayerEnergyMagnet.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"

namespace game {

void PlayerEnergyMagnet::registerType(engine::TypeRegistry& types) {
    types.component<PlayerEnergyMagnet>("PlayerEnergyMagnet")
        .field("psRight", &PlayerEnergyMagnet::psRight)
        .field("psLeft", &PlayerEnergyMagnet::psLeft);
}

// Both offsets are local, so they move with the parent. A reach of 4 puts the right system at x =
// -4 and the left at x = 8, each with a start lifetime of 2.
void PlayerEnergyMagnet::Init(float magnetDistnace) {
    if (engine::ParticleSystem* right = psRight.get()) {
        right->transform().setLocalPosition(glm::vec3(-magnetDistnace, 0.0f, 0.0f));
        right->startLifetime = engine::MinMax(magnetDistnace / 2.0f);
    }
    if (engine::ParticleSystem* left = psLeft.get()) {
        left->transform().setLocalPosition(glm::vec3(2.0f * magnetDistnace, 0.0f, 0.0f));
        left->startLifetime = engine::MinMax(magnetDistnace / 2.0f);
    }
}

void PlayerEnergyMagnet::Play() {
    if (engine::ParticleSystem* right = psRight.get()) {
        right->play(true);
    }
}

void PlayerEnergyMagnet::Stop() {
    if (engine::ParticleSystem* right = psRight.get()) {
        right->stop(true, engine::ParticleSystem::StopBehavior::StopEmitting);
    }
}

}  // namespace game
