/*
 * Fills the generic popup from a Facebook record and adds a user name and a downloaded picture.
 * OnEnter copies the record, passes its generic part to enterWith, then sets the name and starts
 * the download. The number in opening_ ties together steps that run at different times: OnEnter,
 * the end of the exit animation and onDestroy each raise it, and the download callback compares it
 * with the value it captured.
 */
#include "ui/UIFacebookGenericPopup.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/TypeRegistry.h"
#include "run/StringUtils.h"
#include "ui/ScreenElements.h"
#include "ui/TweenButton.h"
#include "ui/TweenedScreenFields.h"
#include "ui/UIImageLoader.h"

#include <utility>

namespace game {

void UIFacebookGenericPopup::registerType(engine::TypeRegistry& types) {
    auto builder = types.component<UIFacebookGenericPopup>("UIFacebookGenericPopup");
    addTweenedScreenFields(builder)
        .field<engine::ComponentRef<engine::Label>>("titleText", &UIGenericPopup::titleText)
        .field<engine::ComponentRef<engine::Label>>("descriptionText", &UIGenericPopup::descriptionText)
        .field<engine::ComponentRef<TweenButton>>("confirmButton", &UIGenericPopup::confirmButton)
        .field<engine::ComponentRef<TweenButton>>("cancelButton", &UIGenericPopup::cancelButton)
        .field("usernameText", &UIFacebookGenericPopup::usernameText)
        .field("pictureImage", &UIFacebookGenericPopup::pictureImage);
}

void UIFacebookGenericPopup::OnEnter(const std::any& data) {
    ++opening_;
    // The pointer form of any_cast gives null for a wrong or empty value instead of throwing, so
    // the popup goes on with a default record after the error is logged.
    const auto* record = std::any_cast<FacebookPopupData>(&data);
    facebookData_ = record != nullptr ? *record : FacebookPopupData{};
    if (record == nullptr) {
        engine::Log::error("the popup {} opened without its record", gameObject().name());
    }
    enterWith(std::any(facebookData_.GenericPopupData), facebookData_.GenericPopupData);
    if (engine::Label* name = usernameText.get()) {
        const bool english = StringUtils::IsLocaleEnglish();
        name->gameObject().setActive(english);
        if (english) {
            name->setRichText(false);
            name->setText(facebookData_.Username);
        }
    }
    UpdatePictureRoutine();
}

void UIFacebookGenericPopup::UpdatePictureRoutine() {
    if (facebookData_.PictureUrl.empty()) {
        return;
    }
    // Captured by value, so the callback keeps the number of this opening. If the download starts
    // at 1 and the popup then closes, opening_ becomes 2 and the picture is dropped.
    const std::uint64_t opening = opening_;
    startRoutine(UIImageLoader::Download(facebookData_.PictureUrl,
                                         [this, opening](std::optional<engine::Sprite> sprite) {
                                             // The popup was opened again (or closed) meanwhile: the picture
                                             // belongs to no one.
                                             if (opening != opening_ || !sprite) {
                                                 // A callback without a sprite ends here too, leaving
                                                 // the picture unchanged.
                                                 return;
                                             }
                                             if (engine::CanvasImage* picture = pictureImage.get()) {
                                                 picture->setSprite(std::move(*sprite));
                                             }
                                         }));
}

void UIFacebookGenericPopup::OnExitAnimationCompleted() {
    ++opening_;
    UIGenericPopup::OnExitAnimationCompleted();
}

void UIFacebookGenericPopup::onDestroy() {
    ++opening_;
    UIGenericPopup::onDestroy();
}

}  // namespace game
