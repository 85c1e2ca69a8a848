/*
 * Adds steps to a material's main texture offset from two sources: a speed applied each frame and
 * the camera's vertical movement, reported by an event. Both go through scrollBy, which needs the
 * material found in awake and does nothing without it. The subscription lasts from onEnable to
 * onDisable. Because the material is shared, its offset would outlive the component, so onDestroy
 * sets it back to zero.
 */
#include "world/MaterialOffsetScroller.h"

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Renderer.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "run/EventsController.h"

#include <cmath>

namespace game {

void MaterialOffsetScroller::awake() {
    if (const auto* renderer = gameObject().getComponent<engine::Renderer>()) {
        material_ = renderer->sharedMaterial();
    }
}

void MaterialOffsetScroller::onEnable() {
    // Forgets the last camera height, so movement made while disabled is not applied as one jump.
    hasLastCamera_ = false;
    EventsController::OnCameraPositionUpdated.add(this, &MaterialOffsetScroller::onCameraPositionUpdated);
}

void MaterialOffsetScroller::onDisable() {
    EventsController::OnCameraPositionUpdated.remove(this, &MaterialOffsetScroller::onCameraPositionUpdated);
}

void MaterialOffsetScroller::update() {
    if (scrollSpeed != glm::vec2(0.0f)) {
        scrollBy(scrollSpeed * engine::Time::smoothDeltaTime());
    }
}

void MaterialOffsetScroller::onDestroy() {
    if (material_ != nullptr) {
        material_->setMainTextureOffset(glm::vec2(0.0f));
    }
}

void MaterialOffsetScroller::scrollBy(glm::vec2 delta) {
    if (material_ == nullptr) {
        return;
    }
    const glm::vec2 next = material_->mainTextureOffset() + delta;
    // fmod keeps the sign: 0.9 + 0.3 gives 0.2, and -0.9 - 0.3 gives -0.2.
    material_->setMainTextureOffset({std::fmod(next.x, 1.0f), std::fmod(next.y, 1.0f)});
}

void MaterialOffsetScroller::onCameraPositionUpdated(bool /*hasCameraPositionChanged*/) {
    const engine::Camera* camera = engine::Camera::main();
    if (camera == nullptr || cameraScrollFactor == 0.0f || textureHeight <= 0.0f) {
        return;
    }
    const float y = camera->transform().position().y;
    // The first event only records a height. Later, a climb of 2 with factor 0.5 and height 10
    // moves v by -0.1.
    if (hasLastCamera_) {
        // Texture v grows downwards: the texture moves down on the screen as the camera climbs.
        scrollBy({0.0f, -(y - lastCameraY_) * cameraScrollFactor / textureHeight});
    }
    lastCameraY_ = y;
    hasLastCamera_ = true;
}

void MaterialOffsetScroller::registerType(engine::TypeRegistry& types) {
    types.component<MaterialOffsetScroller>("MaterialOffsetScroller")
        .field("scrollSpeed", &MaterialOffsetScroller::scrollSpeed)
        .field("cameraScrollFactor", &MaterialOffsetScroller::cameraScrollFactor)
        .field("textureHeight", &MaterialOffsetScroller::textureHeight);
}

}  // namespace game
