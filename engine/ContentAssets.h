#pragma once
// Small shared records every part of the game can name in content: a palette of named colours, a
// curve, a gradient. Each is one file (a record) referenced by name, so one tuning edit reaches every
// template that uses it.

#include "engine/Colour.h"
#include "engine/Curve.h"
#include "engine/Gradient.h"

#include <map>
#include <string>
#include <string_view>

namespace engine {

class TypeRegistry;

struct Palette {
    std::map<std::string, Colour, std::less<>> colours;

    // The named colour; white for a name the palette lacks.
    [[nodiscard]] Colour colour(std::string_view name) const {
        const auto found = colours.find(name);
        return found != colours.end() ? found->second : Colour{};
    }
    static void registerType(TypeRegistry& types);
};

struct CurveAsset {
    Curve curve;
    static void registerType(TypeRegistry& types);
};

struct GradientAsset {
    Gradient gradient;
    static void registerType(TypeRegistry& types);
};

}  // namespace engine
