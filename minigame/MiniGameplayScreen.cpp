/*
 * Registers the in-match screen under its content name. The fields bound here are inherited from
 * the screen base classes, so their types are spelled out: a pointer to such a member has the base
 * class's type.
 */
#include "minigame/MiniGameplayScreen.h"

#include "engine/CanvasImage.h"
#include "engine/TypeRegistry.h"

namespace game {

void MiniGameplayScreen::registerType(engine::TypeRegistry& types) {
    types.component<MiniGameplayScreen>("MiniGameplayScreen")
        .field<bool>("isPopup", &UIScreenBase::isPopupScreen)
        .field<std::vector<engine::ComponentRef<engine::CanvasGroup>>>("canvasGroupsToTween",
                                                                       &UIScreenTweened::canvasGroupsToTween)
        .field<std::shared_ptr<const ScreenTweenAnimationInfo>>("tweenAnimationInfo",
                                                                &UIScreenTweened::tweenAnimationInfo);
}

}  // namespace game
