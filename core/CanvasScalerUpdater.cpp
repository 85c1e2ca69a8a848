/*
 * Copies one of two configured sets of scaling values into the CanvasScaler that awake finds on
 * the same object. From onEnable to onDisable this object is subscribed, under its own pointer as
 * key, to the orientation event. Both the event and the direct call in onEnable end in
 * OnOrientationChanged, which does nothing when there is no scaler.
 */
#include "core/CanvasScalerUpdater.h"

#include "core/ScreenAspectChangeDetector.h"
#include "core/ScreenUtils.h"
#include "engine/CanvasScaler.h"
#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"

namespace core {

void CanvasScalerUpdater::registerType(engine::TypeRegistry& types) {
    types.component<CanvasScalerUpdater>("CanvasScalerUpdater")
        .field("portraitReferenceResolution", &CanvasScalerUpdater::portraitReferenceResolution)
        .field("portraitMatchWidthOrHeight", &CanvasScalerUpdater::portraitMatchWidthOrHeight)
        .field("landscapeReferenceResolution", &CanvasScalerUpdater::landscapeReferenceResolution)
        .field("landscapeMatchWidthOrHeight", &CanvasScalerUpdater::landscapeMatchWidthOrHeight);
}

void CanvasScalerUpdater::awake() {
    canvasScaler = gameObject().getComponent<engine::CanvasScaler>();
}

void CanvasScalerUpdater::onEnable() {
    ScreenAspectChangeDetector::OnOrientationChanged.add(
        this, [this](ScreenOrientation orientation) { OnOrientationChanged(orientation); });
    // The subscription alone would leave the scaler as it was until the next change, so the
    // present orientation is applied here. This also catches a turn missed while disabled.
    OnOrientationChanged(ScreenUtils::ScreenOrientation());
}

void CanvasScalerUpdater::onDisable() {
    ScreenAspectChangeDetector::OnOrientationChanged.remove(this);
}

void CanvasScalerUpdater::OnOrientationChanged(ScreenOrientation screenOrientation) {
    if (canvasScaler == nullptr) {
        return;
    }
    switch (screenOrientation) {
        case ScreenOrientation::Landscape:
            canvasScaler->referenceResolution = landscapeReferenceResolution;
            canvasScaler->matchWidthOrHeight = landscapeMatchWidthOrHeight;
            break;
        case ScreenOrientation::Portrait:
            canvasScaler->referenceResolution = portraitReferenceResolution;
            canvasScaler->matchWidthOrHeight = portraitMatchWidthOrHeight;
            break;
    }
}

}  // namespace core
