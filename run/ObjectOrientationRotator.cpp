/*
 * Sets the object's local rotation from the screen orientation. Enabling subscribes to later
 * changes and applies the present orientation at once, since the event reports only changes;
 * disabling removes the handler, which captures this object.
 */
#include "run/ObjectOrientationRotator.h"

#include "core/ScreenAspectChangeDetector.h"
#include "core/ScreenUtils.h"
#include "engine/Transform.h"

namespace game {

void ObjectOrientationRotator::onEnable() {
    core::ScreenAspectChangeDetector::OnOrientationChanged.add(
        this, [this](core::ScreenOrientation orientation) { apply(orientation); });
    apply(core::ScreenUtils::ScreenOrientation());
}

void ObjectOrientationRotator::onDisable() {
    core::ScreenAspectChangeDetector::OnOrientationChanged.remove(this);
}

void ObjectOrientationRotator::apply(core::ScreenOrientation orientation) {
    transform().setLocalEulerAngles(
        orientation == core::ScreenOrientation::Landscape ? landscapeLocalRotation : portraitLocalRotation);
}

}  // namespace game
