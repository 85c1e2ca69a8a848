/*
 * Answers each question from the live screen size and main camera, keeping no state between calls.
 */
#include "core/ScreenUtils.h"

#include "engine/Camera.h"
#include "engine/Screen.h"

namespace core {

float ScreenUtils::AspectRatio() {
    // Converting before dividing keeps the fraction: 1920 by 1080 gives about 1.78.
    return static_cast<float>(engine::Screen::width()) / static_cast<float>(engine::Screen::height());
}

float ScreenUtils::AspectRatioReversed() {
    return static_cast<float>(engine::Screen::height()) / static_cast<float>(engine::Screen::width());
}

ScreenOrientation ScreenUtils::ScreenOrientation() {
    return engine::Screen::width() > engine::Screen::height() ? ScreenOrientation::Landscape
                                                              : ScreenOrientation::Portrait;
}

float ScreenUtils::VisibleWorldHalfWidth() {
    const engine::Camera* camera = engine::Camera::main();
    // A size of 5 on a screen twice as wide as high gives 10.
    return camera != nullptr ? camera->orthographicSize() * AspectRatio() : 0.0f;
}

float ScreenUtils::VisibleWorldHalfHeight() {
    const engine::Camera* camera = engine::Camera::main();
    return camera != nullptr ? camera->orthographicSize() : 0.0f;
}

}  // namespace core
