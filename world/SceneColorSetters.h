#pragma once
// The colour setters of the scene: the camera's clear colour and the two ends of the background
// gradient, which are the named colours "_LightColor" and "_DarkColor" of the gradient's material (the
// background flashes write the same two).

#include "engine/Material.h"
#include "world/ObstacleColorSetters.h"

#include <memory>
#include <string_view>

namespace game {

class CameraBackgroundColorSetter
    : public PaletteColorSetter<ColorSetterRenderer<engine::Camera>, engine::Camera,
                                &ColorSet::CameraBackgroundColor> {};

inline constexpr std::string_view LIGHT_COLOR_PROPERTY = "_LightColor";
inline constexpr std::string_view DARK_COLOR_PROPERTY = "_DarkColor";

// Paints one named colour of the gradient material (content names the material).
template <const engine::Colour& (ColorSet::*Entry)() const>
class GradientColorSetter : public ColorSetterBase {
public:
    std::shared_ptr<const engine::Material> backgroundGradientMaterial;

protected:
    [[nodiscard]] virtual std::string_view property() const = 0;
    [[nodiscard]] engine::Colour PaletteEntry(const ColorSet& colorSet) const override {
        return (colorSet.*Entry)();
    }
    [[nodiscard]] engine::Colour GetColor() const override {
        return backgroundGradientMaterial ? backgroundGradientMaterial->getColor(property())
                                          : engine::Colour::white();
    }
    // The material is shared content, painted in place: every renderer drawing it follows.
    void SetColor(engine::Colour color) override {
        if (backgroundGradientMaterial) {
            std::const_pointer_cast<engine::Material>(backgroundGradientMaterial)
                ->setColor(property(), color);
        }
    }
};

class GradientLightColorSetter : public GradientColorSetter<&ColorSet::BackgroundGradientLightColor> {
protected:
    [[nodiscard]] std::string_view property() const override { return LIGHT_COLOR_PROPERTY; }
};
class GradientDarkColorSetter : public GradientColorSetter<&ColorSet::BackgroundGradientDarkColor> {
protected:
    [[nodiscard]] std::string_view property() const override { return DARK_COLOR_PROPERTY; }
};

void registerSceneColorSetters(engine::TypeRegistry& types);

}  // namespace game
