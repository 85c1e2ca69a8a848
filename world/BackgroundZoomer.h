#pragma once
// BackgroundZoomer: scales a background object with the camera's zoom. The zoom percentage is 0 fully
// zoomed out and 1 fully zoomed in (beyond, the scale extrapolates). With zoomFactor 0 the object shrinks
// by the camera's ratio of smallest to largest view at full zoom-in, so it keeps its size on the screen;
// larger factors let it grow on the screen as the camera zooms in.

#include "engine/Component.h"

#include <glm/vec3.hpp>

namespace engine {
class TypeRegistry;
}

namespace game {

class BackgroundZoomer : public engine::Component {
public:
    // The camera's smallest orthographic size over its largest (6.0 / 7.19).
    static constexpr float MAX_ZOOM_PERCENTAGE = 0.8344923f;

    float zoomFactor = 0.0f;

    void UpdateScale(float zoomPercentageUnclamped);
    void OnCameraZoomChanged(float zoomPercentageUnclamped) { UpdateScale(zoomPercentageUnclamped); }

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    static void registerType(engine::TypeRegistry& types);

private:
    glm::vec3 minZoomScale_{1.0f};
    glm::vec3 maxZoomScale_{1.0f};
};

}  // namespace game
