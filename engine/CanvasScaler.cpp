/*
 * Works out the factor between screen pixels and canvas units afresh on each call, from the two
 * public fields and a screen size.
 */
#include "engine/CanvasScaler.h"

#include "engine/TypeRegistry.h"

#include "engine/Screen.h"

#include <algorithm>
#include <cmath>

namespace engine {

float CanvasScaler::scaleFactor(glm::vec2 screen) const {
    // The negated test also catches NaN, and keeps zeros out of the divisions and logarithms.
    if (!(screen.x > 0.0f && screen.y > 0.0f && referenceResolution.x > 0.0f &&
          referenceResolution.y > 0.0f)) {
        return 1.0f;
    }
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    const float byWidth = std::log2(screen.x / referenceResolution.x);
    const float byHeight = std::log2(screen.y / referenceResolution.y);
    // At match 0.5, half the reference width (-1) and its full height (0) give 2^-0.5, about 0.71.
    return std::exp2(byWidth + (byHeight - byWidth) * match);
}

float CanvasScaler::scaleFactor() const {
    return scaleFactor({static_cast<float>(Screen::width()), static_cast<float>(Screen::height())});
}

glm::vec2 CanvasScaler::canvasSize() const {
    return glm::vec2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())) /
           scaleFactor();
}

void CanvasScaler::registerType(TypeRegistry& types) {
    types.component<CanvasScaler>("CanvasScaler")
        .field("referenceResolution", &CanvasScaler::referenceResolution)
        .field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
}

}  // namespace engine
