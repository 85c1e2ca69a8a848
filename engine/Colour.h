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

    static constexpr Colour white() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Colour black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Colour clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    // From 8-bit channels written 0xRRGGBB, with a separate alpha.
    static constexpr Colour fromRgb(unsigned rgb, float alpha = 1.0f) {
        return {static_cast<float>((rgb >> 16) & 0xffu) / 255.0f,
                static_cast<float>((rgb >> 8) & 0xffu) / 255.0f, static_cast<float>(rgb & 0xffu) / 255.0f,
                alpha};
    }
    // "#RRGGBB" or "#RRGGBBAA" (either case); nullopt for anything else.
    [[nodiscard]] static std::optional<Colour> fromHex(std::string_view text);
    // Component-wise a + (b - a) * t, t not clamped.
    [[nodiscard]] static Colour lerp(const Colour& from, const Colour& to, float t);
    [[nodiscard]] Colour withAlpha(float alpha) const { return {r, g, b, alpha}; }

    // Component-wise product: a tint.
    friend constexpr Colour operator*(const Colour& x, const Colour& y) {
        return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
    }
    friend bool operator==(const Colour&, const Colour&) = default;
};

}  // namespace engine
