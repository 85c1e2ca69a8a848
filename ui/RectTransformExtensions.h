#pragma once
// RectTransformExtensions: the width a rectangle asks for (its size delta's x: its width while its anchors
// do not stretch it).
#include "engine/RectTransform.h"

namespace game::RectTransformExtensions {

[[nodiscard]] inline float GetWidth(const engine::RectTransform& rectTransform) {
    return rectTransform.sizeDelta().x;
}

}  // namespace game::RectTransformExtensions
