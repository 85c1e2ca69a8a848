#pragma once
// ColorSet: one zone's palette, every colour of a run in one place: the ship's parts, the obstacles
// (normal and Special segments), the camera's clear colour, the background gradient at rest and at its two
// kinds of flash, and the goal descriptions. Authored as a Palette record (content/.../palettes/<zone>)
// whose entries carry the field names below; an entry the record lacks keeps the value of a new palette
// (white, or black for the clear colour and the gradient's dark ends).

#include "engine/Colour.h"

namespace engine {
struct Palette;
}

namespace game {

class ColorSet {
public:
    ColorSet() = default;
    // The palette's entries by field name ("playerCoreColor", ...).
    explicit ColorSet(const engine::Palette& palette);

    [[nodiscard]] const engine::Colour& PlayerCoreColor() const { return playerCoreColor; }
    [[nodiscard]] const engine::Colour& PlayerTintColor() const { return playerTintColor; }
    [[nodiscard]] const engine::Colour& PlayerGridEnergyColor() const { return playerGridEnergyColor; }
    [[nodiscard]] const engine::Colour& ObstaclesMainColor() const { return obstaclesMainColor; }
    [[nodiscard]] const engine::Colour& ObstaclesTintColor() const { return obstaclesTintColor; }
    [[nodiscard]] const engine::Colour& ObstaclesSpecialMainColor() const {
        return obstaclesSpecialMainColor;
    }
    [[nodiscard]] const engine::Colour& ObstaclesSpecialTintColor() const {
        return obstaclesSpecialTintColor;
    }
    [[nodiscard]] const engine::Colour& ObstaclesGridEnergyColor() const { return obstaclesGridEnergyColor; }
    [[nodiscard]] const engine::Colour& CameraBackgroundColor() const { return cameraBackgroundColor; }
    [[nodiscard]] const engine::Colour& BackgroundGradientLightColor() const {
        return backgroundGradientLightColor;
    }
    [[nodiscard]] const engine::Colour& BackgroundGradientDarkColor() const {
        return backgroundGradientDarkColor;
    }
    [[nodiscard]] const engine::Colour& BackgroundGradientLightFlashColor() const {
        return backgroundGradientLightFlashColor;
    }
    [[nodiscard]] const engine::Colour& BackgroundGradientDarkFlashColor() const {
        return backgroundGradientDarkFlashColor;
    }
    [[nodiscard]] const engine::Colour& BackgroundGradientLightSpecialFlashColor() const {
        return backgroundGradientLightSpecialFlashColor;
    }
    [[nodiscard]] const engine::Colour& BackgroundGradientDarkSpecialFlashColor() const {
        return backgroundGradientDarkSpecialFlashColor;
    }
    [[nodiscard]] const engine::Colour& UiGoalDescriptionColor() const { return uiGoalDescriptionColor; }

    engine::Colour playerCoreColor = engine::Colour::white();
    engine::Colour playerTintColor = engine::Colour::white();
    engine::Colour playerGridEnergyColor = engine::Colour::white();
    engine::Colour obstaclesMainColor = engine::Colour::white();
    engine::Colour obstaclesTintColor = engine::Colour::white();
    engine::Colour obstaclesSpecialMainColor = engine::Colour::white();
    engine::Colour obstaclesSpecialTintColor = engine::Colour::white();
    engine::Colour obstaclesGridEnergyColor = engine::Colour::white();
    engine::Colour cameraBackgroundColor = engine::Colour::black();
    engine::Colour backgroundGradientLightColor = engine::Colour::white();
    engine::Colour backgroundGradientDarkColor = engine::Colour::black();
    engine::Colour backgroundGradientLightFlashColor = engine::Colour::white();
    engine::Colour backgroundGradientDarkFlashColor = engine::Colour::black();
    engine::Colour backgroundGradientLightSpecialFlashColor = engine::Colour::white();
    engine::Colour backgroundGradientDarkSpecialFlashColor = engine::Colour::black();
    engine::Colour uiGoalDescriptionColor = engine::Colour::white();
};

}  // namespace game
