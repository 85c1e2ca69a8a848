/*
 * Chains the common screen fields onto a component builder and returns the result, so a screen's
 * registerType can go on adding its own fields in the same expression.
 */
#pragma once
// The content fields every tweened screen has, for the registration blocks of the screens that derive
// UIScreenTweened.
#include "engine/CanvasImage.h"
#include "ui/UIScreenBase.h"

#include <vector>

namespace game {

template <class Builder>
Builder& addTweenedScreenFields(Builder& builder) {
    // The word template is required because the builder's type depends on the template parameter;
    // without it the < after field would be read as less-than. The registered name isPopup differs
    // from the member it fills, isPopupScreen.
    return builder.template field<bool>("isPopup", &UIScreenBase::isPopupScreen)
        .template field<bool>("alwaysFocusDefaultSelectable", &UIScreenBase::alwaysFocusDefaultSelectable)
        .template field<UIOrientationPair>("defaultSelectablePair", &UIScreenBase::defaultSelectablePair)
        .template field<std::vector<UIOrientationPair>>("toggledByOrientationPairs",
                                                        &UIScreenBase::toggledByOrientationPairs)
        .template field<std::vector<UIOrientationPair>>("selectablePairs", &UIScreenBase::selectablePairs)
        .template field<std::vector<engine::ComponentRef<engine::CanvasGroup>>>(
            "canvasGroupsToTween", &UIScreenTweened::canvasGroupsToTween)
        .template field<engine::ComponentRef<engine::CanvasImage>>("backgroundImageToFade",
                                                                   &UIScreenTweened::backgroundImageToFade)
        .template field<std::shared_ptr<const ScreenTweenAnimationInfo>>(
            "tweenAnimationInfo", &UIScreenTweened::tweenAnimationInfo);
}

}  // namespace game
