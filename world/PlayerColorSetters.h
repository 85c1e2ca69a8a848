#pragma once
// The colour setters of the ship's parts: core, tint and grid energy. The mesh and tint setters paint the
// main colour of their renderer's shared material, so every renderer using that material changes with
// them (SharedMaterialColorResetter turns it white again when its object goes).

#include "world/ObstacleColorSetters.h"

namespace game {

// Paints the shared material's main colour of any renderer.
template <const engine::Colour& (ColorSet::*Entry)() const>
class MaterialColorSetter : public ColorSetterRenderer<engine::Renderer> {
protected:
    [[nodiscard]] engine::Colour PaletteEntry(const ColorSet& colorSet) const override {
        return (colorSet.*Entry)();
    }
    [[nodiscard]] engine::Colour read(const engine::Renderer& r) const override { return paint::read(r); }
    void write(engine::Renderer& r, engine::Colour color) override { paint::write(r, color); }
};

class PlayerCoreColorSetterMesh : public MaterialColorSetter<&ColorSet::PlayerCoreColor> {};
class PlayerTintColorSetter : public MaterialColorSetter<&ColorSet::PlayerTintColor> {};
class PlayerCoreColorSetterSprite
    : public PaletteColorSetter<ColorSetterRenderer<engine::SpriteRenderer>, engine::SpriteRenderer,
                                &ColorSet::PlayerCoreColor> {};
class PlayerGridEnergyColorSetterLineRenderer
    : public PaletteColorSetter<ColorSetterRenderer<engine::LineRenderer>, engine::LineRenderer,
                                &ColorSet::PlayerGridEnergyColor> {};
class PlayerGridEnergyColorSetterParticle
    : public PaletteColorSetter<ColorSetterRenderer<engine::ParticleSystem>, engine::ParticleSystem,
                                &ColorSet::PlayerGridEnergyColor> {};
class PlayerGridEnergyColorSetterSprite
    : public PaletteColorSetter<ColorSetterRenderer<engine::SpriteRenderer>, engine::SpriteRenderer,
                                &ColorSet::PlayerGridEnergyColor> {};

// The core's particles. With replaceBothParticleSystemColors a two-colour start colour stays two colours:
// both take the new red, green and blue and keep their own alphas.
class PlayerCoreColorSetterParticle
    : public PaletteColorSetter<ColorSetterRenderer<engine::ParticleSystem>, engine::ParticleSystem,
                                &ColorSet::PlayerCoreColor> {
public:
    bool replaceBothParticleSystemColors = false;

protected:
    void write(engine::ParticleSystem& p, engine::Colour c) override {
        if (!replaceBothParticleSystemColors) {
            paint::write(p, c);
            return;
        }
        p.startColor = engine::MinMaxColor(c.withAlpha(p.startColor.min.a), c.withAlpha(p.startColor.max.a));
    }
};

// Turns the shared material of its object's renderer white when the object goes, so a material painted
// by a setter starts clean for its next user.
class SharedMaterialColorResetter : public engine::Component {
public:
    void onDestroy() override;
};

void registerPlayerColorSetters(engine::TypeRegistry& types);

}  // namespace game
