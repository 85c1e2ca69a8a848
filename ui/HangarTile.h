#pragma once
// HangarTile: one ship of the hangar's list. It shows the ship's preview, one to three tier stars and, for
// a locked ship, how it unlocks: the orb total it needs ("12,500 <sprite=0>"), the rewarded ads still to
// watch ("3X") or friend requests. One behaviour group (or none) is shown at a time and decides what a
// click does and which sound it plays: selecting an available ship, refusing (the ship in use, an ad
// loading, an orb goal not reached: a message in the footer), asking friends or watching an ad. A ship id
// the game core does not know shows as locked and refuses every click.
#include "core/SpacecraftData.h"
#include "engine/CanvasGroup.h"
#include "engine/CanvasImage.h"
#include "engine/Colour.h"
#include "engine/Component.h"
#include "engine/Label.h"
#include "engine/ObjectRef.h"
#include "engine/RoutineHandle.h"
#include "engine/Selectable.h"
#include "engine/Tween.h"
#include "run/OtherTexts.h"
#include "run/PopupTexts.h"
#include "ui/ScreenTweenAnimationInfo.h"

#include <glm/vec3.hpp>

#include <memory>
#include <string>
#include <vector>

namespace core {
class Ship;
}

namespace engine {
class TypeRegistry;
}

namespace game {

class TweenButton;
class UIHangarScreen;
class UIPlayer;

class HangarTile : public engine::Component {
public:
    static void registerType(engine::TypeRegistry& types);

    static constexpr float ACTIVE_STAR_ALPHA = 1.0f;
    static constexpr float INACTIVE_STAR_ALPHA = 0.2f;
    static constexpr float REWARD_DISABLE_INPUT_DURATION = 1.0f;
    static constexpr float COLORS_UPDATE_DURATION = 0.5f;

    /* CONTENT */
    engine::ColourBlock availableTileColors;
    engine::ColourBlock unavailableTileColors;
    engine::Colour availableStarColor = engine::Colour::white();
    engine::Colour unavailableStarColor = engine::Colour::white();
    engine::Colour unavailableShipCoreColor = engine::Colour::white();
    engine::Colour unavailableShipTintColor = engine::Colour::white();
    engine::ComponentRef<TweenButton> tileButton;
    engine::ObjectRef playerShipPosition;
    std::vector<engine::ComponentRef<engine::CanvasImage>> starImages;
    engine::ComponentRef<engine::CanvasGroup> selectedImageCanvasGroup;
    engine::ComponentRef<engine::CanvasGroup> preloaderImageCanvasGroup;
    engine::ComponentRef<engine::CanvasGroup> orbsGoalTextCanvasGroup;
    engine::ComponentRef<engine::Label> orbsGoalText;
    engine::ComponentRef<engine::CanvasGroup> facebookLogoImageCanvasGroup;
    engine::ComponentRef<engine::CanvasGroup> adsImageCanvasGroup;
    engine::ComponentRef<engine::Label> adsCountText;
    engine::ComponentRef<engine::Label> nameText;
    std::shared_ptr<const PopupTexts> popupTexts;
    std::shared_ptr<const OtherTexts> otherTexts;
    std::shared_ptr<const ScreenTweenAnimationInfo> tweenAnimationInfo;

    void Init(UIHangarScreen& hangarScreen, const core::SpacecraftData& spacecraftData, int tileIndex);
    void UpdateContent(const std::string& selectedShipId, bool forceUnavailable, bool isAnimated);
    void DeselectTile();
    void CancelReward();
    void ShowUIPlayerShip();
    void HideUIPlayerShip();

    /* CLICK ACTIONS */
    void OnAvailableTileSelected();
    void OnClickUnlockWithOrbs();
    void OnClickFacebookSendRequests();
    void OnClickShowReward();

    [[nodiscard]] const std::string& ShipId() const { return spacecraftData_.id; }
    [[nodiscard]] TweenButton* TileButton() const { return tileButton.get(); }
    [[nodiscard]] int TileIndex() const { return tileIndex_; }
    [[nodiscard]] UIPlayer* Preview() const { return uiPlayer_; }
    // The behaviour group shown now, or none.
    [[nodiscard]] engine::CanvasGroup* ShownBehaviour() const { return previousBehaviourCanvasGroup_; }
    [[nodiscard]] bool InputLockRunning() const { return inputLockRunning_; }

    void onDisable() override;

    void UpdateTier(core::SpacecraftTier tier);
    void UpdateColorsInstant(bool isAvailable);
    void UpdateColorsAnimated(bool isAvailable);
    void UpdateBehaviour(engine::CanvasGroup* group);

private:
    engine::Routine DisableInputDuringRewardLoadRoutine();
    void OnRewardFinished(bool isSuccessful);
    void SetStarsColour(engine::Colour colour);
    void ApplyColorsAt(float t);
    void SetClick(void (HangarTile::*action)(), bool fault);
    [[nodiscard]] core::Ship* ShipInfo() const;

    UIHangarScreen* hangarScreen_ = nullptr;
    core::SpacecraftData spacecraftData_;
    int tileIndex_ = 0;
    UIPlayer* uiPlayer_ = nullptr;
    glm::vec3 uiPlayerScale_{1.0f};
    engine::CanvasGroup* previousBehaviourCanvasGroup_ = nullptr;
    engine::RoutineHandle disableInputDuringRewardLoadRoutine_;
    bool inputLockRunning_ = false;
    engine::TweenPtr fadeBehaviourCanvasGroupTweener_;
    engine::TweenPtr moveBehaviourCanvasGroupTweener_;
    engine::TweenPtr colorsTweener_;
    engine::TweenPtr previewTweener_;
};

}  // namespace game
