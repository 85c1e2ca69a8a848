#pragma once
// CollectablePowerUpGfx: the look of a power-up (shield, mega jump, life, score, multiplier, the finish)
// and its burst when taken: the idle sparkle stops, a burst plays, the icon and amount shrink and fade,
// and the main sprite swells and fades, riding along with the ship when the ship has passed it; the
// graphics go back to their pool when the fade is over.

#include "engine/Label.h"
#include "engine/ObjectRef.h"
#include "engine/ParticleSystem.h"
#include "engine/SpriteRenderer.h"
#include "run/CollectableCurrencyGfxBase.h"

#include <string>
#include <vector>

namespace engine {
class TypeRegistry;
}

namespace game {

class CollectablePowerUpGfx : public CollectableCurrencyGfxBase {
public:
    static constexpr int MAX_IDLE_PARTICLES_CUT = 50;
    static constexpr float MAX_IDLE_PARTICLE_LIFETIME = 1.0f;

    float fadeMainSpriteDuration = 1.0f;
    bool scaleMainSprite = true;
    float fadeIconDuration = 0.5f;
    bool snapToPlayerPosition = true;
    engine::ComponentRef<engine::SpriteRenderer> mainSpriteRenderer;
    engine::ComponentRef<engine::SpriteRenderer> iconSpriteRenderer;
    engine::ComponentRef<engine::Label> amountText;
    engine::ComponentRef<engine::ParticleSystem> particleSys;
    engine::ComponentRef<engine::ParticleSystem> idleParticleSys;

    void Collect() override;
    void UpdateAmountText(const std::string& text);
    [[nodiscard]] bool isCollected() const { return collected_; }

    void onEnable() override;
    static void registerType(engine::TypeRegistry& types);
    template <class T>
    static engine::TypeBuilder<T>& fields(engine::TypeBuilder<T>& type);

protected:
    // Below the ship (a smaller y): moves to the ship.
    virtual void SnapToPlayerPosition();

private:
    std::vector<engine::Particle> particles_;
    bool collected_ = false;
};

// The multiplier's graphics show the icon of the campaign's current multiplier level.
class CollectableMultiplierGfx : public CollectablePowerUpGfx {
public:
    void onEnable() override;
    static void registerType(engine::TypeRegistry& types);
};

}  // namespace game
