#pragma once
// The colour setters of the obstacle visuals: bodies (sprites, lines, particles), tint sprites and
// grid-energy particles and trails. The main and tint setters switch to the Special entries in segments
// of group type Special (ToggleColorSource, called by the visual when its segment sets it up).

#include "world/ColorSet.h"
#include "world/ColorSetterBase.h"
#include "world/Paint.h"

namespace engine {
class TypeRegistry;
}

namespace game {

// A setter of kind T painted the standard way for its component, from a fixed palette entry.
template <class Base, class T, const engine::Colour& (ColorSet::*Entry)() const>
class PaletteColorSetter : public Base {
protected:
    [[nodiscard]] engine::Colour PaletteEntry(const ColorSet& colorSet) const override {
        return (colorSet.*Entry)();
    }
    [[nodiscard]] engine::Colour read(const T& renderer) const override { return paint::read(renderer); }
    void write(T& renderer, engine::Colour color) override { paint::write(renderer, color); }
};

// The same with a normal and a Special entry.
template <class T, const engine::Colour& (ColorSet::*Normal)() const,
          const engine::Colour& (ColorSet::*Special)() const>
class SpecialPaletteColorSetter : public ColorSetterSpecial<T> {
protected:
    [[nodiscard]] engine::Colour PaletteEntry(const ColorSet& colorSet) const override {
        return this->isSpecial ? (colorSet.*Special)() : (colorSet.*Normal)();
    }
    [[nodiscard]] engine::Colour read(const T& renderer) const override { return paint::read(renderer); }
    void write(T& renderer, engine::Colour color) override { paint::write(renderer, color); }
};

class ObstacleMainColorSetterSprite
    : public SpecialPaletteColorSetter<engine::SpriteRenderer, &ColorSet::ObstaclesMainColor,
                                       &ColorSet::ObstaclesSpecialMainColor> {};
class ObstacleMainColorSetterLineRenderer
    : public SpecialPaletteColorSetter<engine::LineRenderer, &ColorSet::ObstaclesMainColor,
                                       &ColorSet::ObstaclesSpecialMainColor> {};
class ObstacleMainColorSetterParticleSystem
    : public SpecialPaletteColorSetter<engine::ParticleSystem, &ColorSet::ObstaclesMainColor,
                                       &ColorSet::ObstaclesSpecialMainColor> {};
class ObstacleTintColorSetter
    : public SpecialPaletteColorSetter<engine::SpriteRenderer, &ColorSet::ObstaclesTintColor,
                                       &ColorSet::ObstaclesSpecialTintColor> {};
class ObstacleGridEnergyColorSetterParticleSystem
    : public PaletteColorSetter<ColorSetterRenderer<engine::ParticleSystem>, engine::ParticleSystem,
                                &ColorSet::ObstaclesGridEnergyColor> {};
class ObstacleGridEnergyColorSetterTrailRenderer
    : public PaletteColorSetter<ColorSetterRenderer<engine::TrailRenderer>, engine::TrailRenderer,
                                &ColorSet::ObstaclesGridEnergyColor> {};

void registerObstacleColorSetters(engine::TypeRegistry& types);

}  // namespace game
