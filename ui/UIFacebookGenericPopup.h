#pragma once
// UIFacebookGenericPopup: the generic popup with a Facebook user's name (shown in English only) and
// picture, for friend requests. The name is outside data: it is shown as the text it is, never as
// rich-text tags. The picture is fetched with UIImageLoader (https only, capped, decoded safely); a
// download still running when the popup opens again (or closes) is dropped, so a late picture never lands
// in a later popup. Without a picture the popup keeps the one it had.

#include "engine/CanvasImage.h"
#include "ui/UIGenericPopup.h"

#include <cstdint>
#include <string>

namespace game {

struct FacebookPopupData {
    game::GenericPopupData GenericPopupData;
    std::string Username;
    std::string PictureUrl;
};

class UIFacebookGenericPopup : public UIGenericPopup {
public:
    static void registerType(engine::TypeRegistry& types);

    engine::ComponentRef<engine::Label> usernameText;
    engine::ComponentRef<engine::CanvasImage> pictureImage;

    // data: a FacebookPopupData.
    void OnEnter(const std::any& data) override;
    void OnExitAnimationCompleted() override;
    void onDestroy() override;

    [[nodiscard]] const FacebookPopupData& facebookData() const { return facebookData_; }

private:
    void UpdatePictureRoutine();

    FacebookPopupData facebookData_;
    std::uint64_t opening_ = 0;  // each opening's number; a download of an earlier one is dropped
};

}  // namespace game
