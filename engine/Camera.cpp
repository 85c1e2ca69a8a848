/*
 * Keeps the enabled cameras in one shared list and converts between world, screen and viewport
 * coordinates from a camera's position, its half height and the current screen size. onEnable and
 * onDisable maintain the list, and main and sortedCameras pick from it by depth. No conversion
 * result is cached: each call reads the transform and Screen again, so a moved camera or a resized
 * window takes effect at once.
 */
#include "engine/Camera.h"
#include "engine/CameraList.h"

#include "engine/TypeRegistry.h"

#include "engine/GameObject.h"
#include "engine/InsertionSort.h"
#include "engine/Log.h"
#include "engine/Screen.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

struct Registry {
    std::vector<Camera*> cameras;
    std::uint64_t nextSequence = 0;
};

// A function-local static is built on the first call, so the list exists whenever a camera first
// needs it.
Registry& registry() {
    static Registry value;
    return value;
}

}  // namespace

void Camera::setOrthographicSize(float halfHeight) {
    // Written as a negated comparison so that NaN fails it too; infinity needs the second test.
    // This keeps the divisor in pixelsPerUnit above zero.
    if (!(halfHeight > 0.0f) || !std::isfinite(halfHeight)) {
        Log::warning("Camera on {}: orthographic size {} ignored (must be above 0)", gameObject().name(),
                     halfHeight);
        return;
    }
    orthographicSize_ = halfHeight;
}

float Camera::aspect() const {
    return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
}

float Camera::pixelsPerUnit() const {
    // With a screen 1080 high and a half height of 5, this is 1080 / 10 = 108.
    return static_cast<float>(Screen::height()) / (2.0f * orthographicSize_);
}

WorldRect Camera::visibleRect() const {
    const glm::vec3 centre = transform().position();
    const float halfHeight = orthographicSize_;
    const float halfWidth = halfHeight * aspect();
    return {centre.x - halfWidth, centre.y - halfHeight, centre.x + halfWidth, centre.y + halfHeight};
}

glm::vec3 Camera::worldToScreenPoint(glm::vec3 world) const {
    const glm::vec3 centre = transform().position();
    const float ppu = pixelsPerUnit();
    // World y goes up and screen y goes down, hence the subtraction. On a 1920 x 1080 screen at
    // 108 pixels per unit, with the camera at the origin, world (1, 1) becomes (960 + 108, 540 -
    // 108) = (1068, 432).
    return {(world.x - centre.x) * ppu + static_cast<float>(Screen::width()) * 0.5f,
            static_cast<float>(Screen::height()) * 0.5f - (world.y - centre.y) * ppu, world.z};
}

glm::vec3 Camera::screenToWorldPoint(glm::vec3 screen) const {
    const glm::vec3 centre = transform().position();
    const float ppu = pixelsPerUnit();
    // The exact inverse of worldToScreenPoint: (1068, 432) in the same setting gives (108 / 108,
    // 108 / 108) = (1, 1).
    return {(screen.x - static_cast<float>(Screen::width()) * 0.5f) / ppu + centre.x,
            (static_cast<float>(Screen::height()) * 0.5f - screen.y) / ppu + centre.y, screen.z};
}

glm::vec3 Camera::worldToViewportPoint(glm::vec3 world) const {
    const WorldRect view = visibleRect();
    // Not clamped: a point outside the view gives values below 0 or above 1.
    return {(world.x - view.minX) / (view.maxX - view.minX), (world.y - view.minY) / (view.maxY - view.minY),
            world.z};
}

glm::vec3 Camera::viewportToWorldPoint(glm::vec3 viewport) const {
    const WorldRect view = visibleRect();
    return {view.minX + viewport.x * (view.maxX - view.minX),
            view.minY + viewport.y * (view.maxY - view.minY), viewport.z};
}

void Camera::onEnable() {
    // A new number on each enabling, so a camera switched off and on again goes behind others of
    // its depth, in step with its place at the end of the list.
    sequence_ = registry().nextSequence++;
    registry().cameras.push_back(this);
}

void Camera::onDisable() {
    auto& cameras = registry().cameras;
    // Erasing keeps the others in order, which sortedCameras relies on for equal depths.
    cameras.erase(std::remove(cameras.begin(), cameras.end(), this), cameras.end());
}

Camera* Camera::main() {
    // The first in drawing order that is tagged, else the first; without sorting a copy (it is asked
    // every frame, by every bullet of the mini-game among others).
    const auto before = [](const Camera* x, const Camera* y) {
        // A null y means nothing has been picked yet, so the candidate wins.
        return y == nullptr || (x->depth_ != y->depth_ ? x->depth_ < y->depth_ : x->sequence_ < y->sequence_);
    };
    Camera* first = nullptr;
    Camera* tagged = nullptr;
    for (Camera* camera : registry().cameras) {
        if (before(camera, first)) {
            first = camera;
        }
        if (camera->gameObject().tag() == "MainCamera" && before(camera, tagged)) {
            tagged = camera;
        }
    }
    return tagged != nullptr ? tagged : first;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> cameras;
    sortedCameras(cameras);
    return cameras;
}

void sortedCameras(std::vector<Camera*>& out) {
    // The registry holds them in the order they were enabled (their sequence): a stable sort by depth.
    out.assign(registry().cameras.begin(), registry().cameras.end());
    insertionSort(out, [](const Camera* x, const Camera* y) { return x->depth() < y->depth(); });
}

void Camera::registerType(TypeRegistry& types) {
    types.enumeration<ClearFlags>("CameraClearFlags",
                                  {{"SolidColor", ClearFlags::SolidColor}, {"Nothing", ClearFlags::Nothing}});
    // Sizes from content pass through setOrthographicSize, so a bad one leaves the earlier value
    // in place.
    types.component<Camera>("Camera")
        .property("orthographicSize", &Camera::orthographicSize, &Camera::setOrthographicSize)
        .property("backgroundColor", &Camera::backgroundColor, &Camera::setBackgroundColor)
        .property("clearFlags", &Camera::clearFlags, &Camera::setClearFlags)
        .property("depth", &Camera::depth, &Camera::setDepth);
}

}  // namespace engine
