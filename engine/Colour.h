#pragma once
// Colour: a linear RGBA colour with components in [0, 1] (values outside are kept; a tween may overshoot).
// Content writes it as "#RRGGBB", "#RRGGBBAA" or a list of three or four numbers.

#include <optional>
#include <string_view>

namespace engine {

struct Colour {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    // "#RRGGBB" or "#RRGGBBAA" (either case); nullopt for anything else.
    [[nodiscard]] static std::optional<Colour> fromHex(std::string_view text);
    // Component-wise a + (b - a) * t, t not clamped.
    [[nodiscard]] static Colour lerp(const Colour& from, const Colour& to, float t);
    [[nodiscard]] Colour withAlpha(float alpha) const { return {r, g, b, alpha}; }

    friend bool operator==(const Colour&, const Colour&) = default;
};

}  // namespace engine
