#pragma once
// ScreenUtils: the screen's shape, computed on each call from engine::Screen's current pixel size (a
// desktop window resized counts as a rotation once its wider side changes). Main thread only.

#include "core/ScreenOrientation.h"

namespace core {

class ScreenUtils {
public:
    // width / height
    static float AspectRatio();
    // height / width
    static float AspectRatioReversed();
    static core::ScreenOrientation ScreenOrientation();
    // The main camera's orthographic size times width / height (0 without a main camera).
    static float VisibleWorldHalfWidth();
    // The main camera's orthographic size (0 without a main camera).
    static float VisibleWorldHalfHeight();
};

}  // namespace core
