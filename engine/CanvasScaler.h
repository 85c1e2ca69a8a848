#pragma once
// CanvasScaler: how a screen-space canvas scales with the screen. A canvas laid out for
// referenceResolution is scaled by a factor between the one that matches the screen's width (match 0)
// and the one that matches its height (match 1), mixed on a logarithmic scale so that halving one side
// and doubling the other cancel out.

#include "engine/Component.h"

#include <glm/vec2.hpp>

namespace engine {

class TypeRegistry;

class CanvasScaler : public Component {
public:
    // The content fields (one registration block, in the .cpp).
    static void registerType(TypeRegistry& types);

    glm::vec2 referenceResolution{2160.0f, 3840.0f};
    float matchWidthOrHeight = 0.0f;

    // The factor for a screen of this size in pixels (1 when a size is not above 0).
    [[nodiscard]] float scaleFactor(glm::vec2 screen) const;
    // The factor for Screen's current size.
    [[nodiscard]] float scaleFactor() const;
    // The canvas's size in its own units on the current screen (the screen size over the factor).
    [[nodiscard]] glm::vec2 canvasSize() const;
};

}  // namespace engine
