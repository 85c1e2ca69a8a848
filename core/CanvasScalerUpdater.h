#pragma once
// CanvasScalerUpdater: gives the canvas scaler on its object the reference resolution and width-or-height
// match of the current orientation, at once when enabled and again on every orientation change.

#include "core/ScreenOrientation.h"
#include "engine/Component.h"

#include <glm/vec2.hpp>

namespace engine {
class CanvasScaler;
class TypeRegistry;
}  // namespace engine

namespace core {

class CanvasScalerUpdater : public engine::Component {
public:
    static void registerType(engine::TypeRegistry& types);

    glm::vec2 portraitReferenceResolution{2160.0f, 3840.0f};
    float portraitMatchWidthOrHeight = 0.0f;
    glm::vec2 landscapeReferenceResolution{3840.0f, 2160.0f};
    float landscapeMatchWidthOrHeight = 1.0f;

    void OnOrientationChanged(ScreenOrientation screenOrientation);

    void awake() override;
    void onEnable() override;
    void onDisable() override;

private:
    engine::CanvasScaler* canvasScaler = nullptr;
};

}  // namespace core
