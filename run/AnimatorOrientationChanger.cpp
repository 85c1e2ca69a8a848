/*
 * Keeps the animator's IsPortrait flag in step with the screen while the component is enabled, by
 * listening to the orientation event between onEnable and onDisable.
 */
#include "run/AnimatorOrientationChanger.h"

#include "core/ScreenAspectChangeDetector.h"
#include "core/ScreenUtils.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"

namespace game {

int AnimatorOrientationChanger::IS_PORTRAIT_HASH() {
    static const int hash = engine::Animator::stringToHash("IsPortrait");
    return hash;
}

void AnimatorOrientationChanger::awake() {
    animator_ = gameObject().getComponent<engine::Animator>();
}

void AnimatorOrientationChanger::onEnable() {
    core::ScreenAspectChangeDetector::OnOrientationChanged.add(
        this, [this](core::ScreenOrientation orientation) { apply(orientation); });
    // The event reports changes, so the present orientation has to be applied by hand.
    apply(core::ScreenUtils::ScreenOrientation());
}

void AnimatorOrientationChanger::onDisable() {
    // The listener captures this; left registered, it could be called after the component is gone.
    core::ScreenAspectChangeDetector::OnOrientationChanged.remove(this);
}

void AnimatorOrientationChanger::apply(core::ScreenOrientation orientation) {
    if (animator_ != nullptr && animator_->isInitialized()) {
        animator_->setBool(IS_PORTRAIT_HASH(), orientation == core::ScreenOrientation::Portrait);
    }
}

}  // namespace game
