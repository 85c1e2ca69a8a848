#pragma once
// Gradient: a colour along [0, 1] from colour keys and alpha keys, each interpolated linearly between its
// keys and held before the first and after the last; without colour keys the colour is white, without
// alpha keys the alpha is 1. Fixed mode holds each key's value until the next key.
//
// Content writes {"colours": [[time, "#RRGGBB"], ...], "alphas": [[time, alpha], ...], "mode":
// "blend"|"fixed"}.

#include "engine/Colour.h"

#include <vector>

namespace engine {

class Gradient {
public:
    struct ColourKey {
        float time = 0.0f;
        Colour colour;
        friend bool operator==(const ColourKey&, const ColourKey&) = default;
    };
    struct AlphaKey {
        float time = 0.0f;
        float alpha = 1.0f;
        friend bool operator==(const AlphaKey&, const AlphaKey&) = default;
    };
    enum class Mode { Blend, Fixed };

    Gradient() = default;
    // Keys are sorted by time.
    Gradient(std::vector<ColourKey> colours, std::vector<AlphaKey> alphas, Mode mode = Mode::Blend);

    [[nodiscard]] Colour evaluate(float time) const;
    [[nodiscard]] const std::vector<ColourKey>& colourKeys() const { return colours_; }
    [[nodiscard]] const std::vector<AlphaKey>& alphaKeys() const { return alphas_; }
    [[nodiscard]] Mode mode() const { return mode_; }

    friend bool operator==(const Gradient&, const Gradient&) = default;

private:
    std::vector<ColourKey> colours_;
    std::vector<AlphaKey> alphas_;
    Mode mode_ = Mode::Blend;
};

}  // namespace engine
