/*
 * Records the object's starting scale once in awake, derives the zoomed-in scale from it and,
 * while enabled, blends linearly between them on camera zoom events.
 */
#include "world/BackgroundZoomer.h"

#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "run/EventsController.h"

namespace game {

void BackgroundZoomer::awake() {
    const glm::vec3 s = transform().localScale();
    minZoomScale_ = s;
    const glm::vec3 a = s * MAX_ZOOM_PERCENTAGE;
    // For a starting scale of 1, zoomFactor 1 gives about 0.973 and zoomFactor 0 gives 0.834.
    maxZoomScale_ = a + a * (1.0f - MAX_ZOOM_PERCENTAGE) * zoomFactor;
    // Equal ends keep z at 1 for every zoom value.
    minZoomScale_.z = maxZoomScale_.z = 1.0f;
}

void BackgroundZoomer::onEnable() {
    EventsController::OnCameraZoomChanged.add(this, &BackgroundZoomer::OnCameraZoomChanged);
}

void BackgroundZoomer::onDisable() {
    EventsController::OnCameraZoomChanged.remove(this, &BackgroundZoomer::OnCameraZoomChanged);
}

void BackgroundZoomer::UpdateScale(float p) {
    transform().setLocalScale(minZoomScale_ + (maxZoomScale_ - minZoomScale_) * p);
}

void BackgroundZoomer::registerType(engine::TypeRegistry& types) {
    types.component<BackgroundZoomer>("BackgroundZoomer").field("zoomFactor", &BackgroundZoomer::zoomFactor);
}

}  // namespace game
