/*
 * Polls ScreenUtils once per frame and fires an event when a value differs from the one kept from
 * the frame before. awake takes the baseline, so it has to run before the first update.
 */
#include "core/ScreenAspectChangeDetector.h"

#include "core/ScreenUtils.h"
#include "engine/GameObject.h"

namespace core {

void ScreenAspectChangeDetector::awake() {
    if (instance != nullptr && instance != this) {
        engine::GameObject::destroy(gameObject());  // the first one stays
        return;
    }
    instance = this;
    engine::GameObject::dontDestroyOnLoad(gameObject());
    // The starting shape raises nothing.
    lastFrameAspectRatio = ScreenUtils::AspectRatio();
    lastFrameScreenOrientation = ScreenUtils::ScreenOrientation();
}

void ScreenAspectChangeDetector::update() {
    if (instance != this) {
        return;
    }
    const float aspect = ScreenUtils::AspectRatio();
    // Only the ratio counts: going from 1920x1080 to 1280x720 fires nothing.
    if (aspect != lastFrameAspectRatio) {
        OnAspectChanged.fire(aspect);
    }
    const ScreenOrientation orientation = ScreenUtils::ScreenOrientation();
    if (orientation != lastFrameScreenOrientation) {
        OnOrientationChanged.fire(orientation);
    }
    lastFrameAspectRatio = aspect;
    lastFrameScreenOrientation = orientation;
}

void ScreenAspectChangeDetector::onDestroy() {
    // A duplicate being destroyed must not clear the pointer to the surviving detector.
    if (instance == this) {
        instance = nullptr;
    }
}

}  // namespace core
