/*
 * Fills a colour set from a palette through a table that pairs each entry name with a pointer to
 * the member it sets.
 */
#include "world/ColorSet.h"

#include "engine/ContentAssets.h"

#include <array>
#include <string_view>
#include <utility>

namespace game {

namespace {

using Field = engine::Colour ColorSet::*;

// The names are lookup keys and must match the palette's entries exactly. A new colour needs a row
// here and a higher count; a count above the number of rows would leave an empty name with a null
// member pointer.
constexpr std::array<std::pair<std::string_view, Field>, 16> FIELDS{{
    {"playerCoreColor", &ColorSet::playerCoreColor},
    {"playerTintColor", &ColorSet::playerTintColor},
    {"playerGridEnergyColor", &ColorSet::playerGridEnergyColor},
    {"obstaclesMainColor", &ColorSet::obstaclesMainColor},
    {"obstaclesTintColor", &ColorSet::obstaclesTintColor},
    {"obstaclesSpecialMainColor", &ColorSet::obstaclesSpecialMainColor},
    {"obstaclesSpecialTintColor", &ColorSet::obstaclesSpecialTintColor},
    {"obstaclesGridEnergyColor", &ColorSet::obstaclesGridEnergyColor},
    {"cameraBackgroundColor", &ColorSet::cameraBackgroundColor},
    {"backgroundGradientLightColor", &ColorSet::backgroundGradientLightColor},
    {"backgroundGradientDarkColor", &ColorSet::backgroundGradientDarkColor},
    {"backgroundGradientLightFlashColor", &ColorSet::backgroundGradientLightFlashColor},
    {"backgroundGradientDarkFlashColor", &ColorSet::backgroundGradientDarkFlashColor},
    {"backgroundGradientLightSpecialFlashColor", &ColorSet::backgroundGradientLightSpecialFlashColor},
    {"backgroundGradientDarkSpecialFlashColor", &ColorSet::backgroundGradientDarkSpecialFlashColor},
    {"uiGoalDescriptionColor", &ColorSet::uiGoalDescriptionColor},
}};

}  // namespace

ColorSet::ColorSet(const engine::Palette& palette) {
    for (const auto& [name, field] : FIELDS) {
        // The loop follows the table, not the palette, so unknown palette entries are ignored and
        // absent ones leave the member's default in place.
        if (const auto found = palette.colours.find(name); found != palette.colours.end()) {
            this->*field = found->second;
        }
    }
}

}  // namespace game
