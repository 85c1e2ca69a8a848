#pragma once
// CollectableOrbGfx: an orb's look and its flight into the ship. While it waits it measures its own motion
// (it rides on its segment or obstacle); once taken it flies on with that velocity, bent into an arc after
// a moment, critically damped into the ship's core with a smooth time that shrinks every frame, then
// shrinks away at the ship (the ship's absorb burst and sound) and goes back to its pool. An orb still in
// flight when the run ends shrinks away where it is, without the sound. Motion on the smoothed frame time.

#include "engine/ObjectRef.h"
#include "engine/ParticleSystem.h"
#include "engine/SpriteRenderer.h"
#include "run/CollectableCurrencyGfxBase.h"

#include <glm/vec3.hpp>

namespace engine {
class TypeRegistry;
}

namespace game {

class CollectableOrbGfx : public CollectableCurrencyGfxBase {
public:
    static constexpr float SMOOTH_DAMP_DECREASE_MODIFIER_PER_SEC = 1.5f;
    // The flight's smooth time falls toward MIN_SMOOTH_DAMP by this share per second (1.5 cubed).
    static constexpr float SMOOTH_TIME_DECAY_RATE = 3.375f;
    static constexpr float MIN_SMOOTH_DAMP = 0.0f;
    static constexpr float DESPAWN_DISTANCE = 0.25f;
    static constexpr float DELAY_BEFORE_DESPAWN = 0.1f;
    static constexpr float SCALE_DURATION_ON_COLLECT = 0.25f;
    static constexpr float ARC_MOVEMENT_REFERENCE_DISTANCE = 20.0f;
    static constexpr float ARC_MOVEMENT_DELAY = 0.25f;
    static constexpr float ABSORB_BURST_DISTANCE = 0.5f;

    engine::ComponentRef<engine::SpriteRenderer> spriteRenderer;
    engine::ComponentRef<engine::ParticleSystem> particleSys;

    void Collect() override;
    [[nodiscard]] bool isBeingCollected() const { return isBeingCollected_; }
    [[nodiscard]] bool isBeingDespawned() const { return isBeingDespawned_; }
    [[nodiscard]] glm::vec3 velocity() const { return velocity_; }

    void onEnable() override;
    void lateUpdate() override;
    static void registerType(engine::TypeRegistry& types);

private:
    engine::Routine CollectRoutine();
    engine::Routine DespawnRoutine();
    void startDespawn();

    bool isBeingCollected_ = false;
    bool isBeingDespawned_ = false;
    glm::vec3 velocity_{0.0f};
    glm::vec3 previousPosition_{0.0f};
    float collectedSmoothDamp_ = 1.0f;
};

}  // namespace game
