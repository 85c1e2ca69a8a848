#pragma once
// UIPlayer: the animated ship preview on a hangar tile. It spins now and then (a full spin every 5 to 10
// seconds of game time) through the ReactionAnimator of its object, and takes the two colours its tile
// gives it (the palette's for an available ship, the locked greys otherwise) through its colour setters.
// The setters paint the preview's own images: the core parts take the core colour, the hull the tint.
#include "engine/Colour.h"
#include "engine/Component.h"
#include "engine/ObjectRef.h"
#include "engine/RoutineHandle.h"

#include <vector>

namespace engine {
class CanvasImage;
class ParticleSystem;
class SpriteRenderer;
class TypeRegistry;
}  // namespace engine

namespace game {

class ReactionAnimator;

// Paints the image (or sprite renderer) of its object with the core colour.
class UIPlayerCoreColorSetterSprite : public engine::Component {
public:
    void awake() override;
    void SetColor(engine::Colour color);

private:
    engine::CanvasImage* coreImage_ = nullptr;
    engine::SpriteRenderer* coreSpriteRenderer_ = nullptr;
};

// Paints the start colour of its object's particle system: one colour, or, with
// replaceBothParticleSystemColors, both colours of a random-between-two start colour keeping their alphas.
class UIPlayerCoreColorSetterParticle : public engine::Component {
public:
    bool replaceBothParticleSystemColors = false;
    void awake() override;
    void SetColor(engine::Colour color);

private:
    engine::ParticleSystem* coreParticleSystem_ = nullptr;
};

// Paints the image (or sprite renderer) of its object with the tint colour.
class UIPlayerTintColorSetter : public engine::Component {
public:
    void awake() override;
    void SetColor(engine::Colour color);

private:
    engine::CanvasImage* tintImage_ = nullptr;
    engine::SpriteRenderer* tintRenderer_ = nullptr;
};

class UIPlayer : public engine::Component {
public:
    static void registerType(engine::TypeRegistry& types);

    static constexpr float MIN_SPIN_INTERVAL = 5.0f;
    static constexpr float MAX_SPIN_INTERVAL = 10.0f;

    /* CONTENT */
    std::vector<engine::ComponentRef<UIPlayerCoreColorSetterSprite>> uiPlayerCoreColorSetters;
    std::vector<engine::ComponentRef<UIPlayerCoreColorSetterParticle>> uiPlayerCoreColorSettersParticle;
    std::vector<engine::ComponentRef<UIPlayerTintColorSetter>> uiPlayerTintColorSetters;

    void SetColors(engine::Colour coreColor, engine::Colour tintColor);
    void TriggerFullSpin();
    [[nodiscard]] engine::Colour coreColor() const { return core_; }
    [[nodiscard]] engine::Colour tintColor() const { return tint_; }

    void awake() override;
    void onEnable() override;
    void onDisable() override;

private:
    engine::Routine SpinRoutine();

    ReactionAnimator* reactionAnimator_ = nullptr;
    engine::RoutineHandle spinRoutine_;
    engine::Colour core_ = engine::Colour::white();
    engine::Colour tint_ = engine::Colour::white();
};

}  // namespace game
