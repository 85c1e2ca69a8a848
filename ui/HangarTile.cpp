/*
 * Drives one hangar tile from set-up to click: Init stores the ship's data and spawns its preview,
 * then UpdateContent works out whether the ship is locked and picks colours, a behaviour group and
 * a click. UpdateBehaviour swaps the groups and rewires the button through SetClick. An ad request
 * runs from OnClickShowReward to OnRewardFinished, while the screen remembers which tile has one
 * in flight. Callbacks hold weak references, so they can test whether the tile still exists.
 */
#include "ui/HangarTile.h"

#include "core/GCore.h"
#include "core/QuorvelAnalytics.h"
#include "core/Ship.h"
#include "engine/ContentLibrary.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "run/StringUtils.h"
#include "ui/ToastController.h"
#include "ui/TweenButton.h"
#include "ui/UIGenericPopup.h"
#include "ui/UIHangarScreen.h"
#include "ui/UIPlayer.h"
#include "ui/UIScreenManager.h"
#include "world/Background.h"

#include <stdexcept>

namespace game {

namespace {

constexpr const char* kClickKey = "hangar-tile";

engine::Colour withAlpha(engine::Colour rgb, float alpha) {
    rgb.a = alpha;
    return rgb;
}

// Blends the five state colours, t 0 giving from and t 1 giving to; whatever else a ColourBlock
// holds is copied from keep unblended.
engine::ColourBlock lerpBlock(const engine::ColourBlock& from, const engine::ColourBlock& to,
                              const engine::ColourBlock& keep, float t) {
    engine::ColourBlock out = keep;
    out.normalColour = engine::Colour::lerp(from.normalColour, to.normalColour, t);
    out.highlightedColour = engine::Colour::lerp(from.highlightedColour, to.highlightedColour, t);
    out.pressedColour = engine::Colour::lerp(from.pressedColour, to.pressedColour, t);
    out.selectedColour = engine::Colour::lerp(from.selectedColour, to.selectedColour, t);
    out.disabledColour = engine::Colour::lerp(from.disabledColour, to.disabledColour, t);
    return out;
}

engine::Colour paletteCore() {
    const Background* background = Background::Instance();
    return background != nullptr ? background->ColorSet().PlayerCoreColor() : engine::Colour::white();
}

engine::Colour paletteTint() {
    const Background* background = Background::Instance();
    return background != nullptr ? background->ColorSet().PlayerTintColor() : engine::Colour::white();
}

}  // namespace

// Looked up anew on each call rather than kept. Null means the game core has no ship with this id,
// and callers have to test for it.
core::Ship* HangarTile::ShipInfo() const {
    return core::GCore::get().getShipById(ShipId());
}

// Must come before UpdateContent, which reads the ship's id and tier from the copy stored here. A
// missing anchor or template costs the tile only its preview: uiPlayer_ stays null and the colour
// and scale methods skip it.
void HangarTile::Init(UIHangarScreen& hangarScreen, const core::SpacecraftData& spacecraftData,
                      int tileIndex) {
    tileIndex_ = tileIndex;
    hangarScreen_ = &hangarScreen;
    spacecraftData_ = spacecraftData;
    // All five groups start hidden because UpdateBehaviour hides only the group it showed last and
    // would leave the others on screen.
    for (engine::CanvasGroup* group :
         {selectedImageCanvasGroup.get(), preloaderImageCanvasGroup.get(), orbsGoalTextCanvasGroup.get(),
          facebookLogoImageCanvasGroup.get(), adsImageCanvasGroup.get()}) {
        if (group != nullptr) {
            group->gameObject().setActive(false);
        }
    }
    if (engine::Label* name = nameText.get()) {
        name->setText(StringUtils::Localize(spacecraftData.nameTerm));
    }
    engine::ContentLibrary& library = engine::ContentLibrary::global();
    engine::GameObject* anchor = playerShipPosition.get();
    if (anchor == nullptr || spacecraftData.uiPlayerTemplate.empty() ||
        !library.hasResource(spacecraftData.uiPlayerTemplate)) {
        engine::Log::warning("hangar: no preview for ship {}", spacecraftData.id);
        return;
    }
    engine::GameObject& preview =
        library.loadTemplate(spacecraftData.uiPlayerTemplate)->instantiate(&anchor->transform());
    uiPlayer_ = preview.getComponent<UIPlayer>();
    // The template's own scale is saved before it is zeroed, since ShowUIPlayerShip grows the
    // preview back to it.
    uiPlayerScale_ = preview.transform().localScale();
    preview.transform().setLocalScale(glm::vec3(0.0f));
}

// forceUnavailable draws even an available ship as locked. isAnimated decides only whether the
// colours fade or jump; behaviour groups are tweened either way.
void HangarTile::UpdateContent(const std::string& selectedShipId, bool forceUnavailable, bool isAnimated) {
    core::Ship* ship = ShipInfo();
    UpdateTier(spacecraftData_.tierData.Tier());
    if (ship == nullptr) {
        // Not in the game core's catalogue: nothing to unlock or fly.
        UpdateColorsInstant(false);
        UpdateBehaviour(nullptr);
        // UpdateBehaviour(nullptr) has just wired the click to select the ship, so this has to
        // come after it to take that action away and set the fault sound.
        SetClick(nullptr, true);
        return;
    }
    if (forceUnavailable || !ship->isAvailable()) {
        isAnimated ? UpdateColorsAnimated(false) : UpdateColorsInstant(false);
        const core::Ship::UnlockTypes type = ship->getUnlockType();
        // A value outside the four known kinds throws, so a new unlock type needs a case here and,
        // if it has its own group, a branch in UpdateBehaviour.
        switch (type) {
            case core::Ship::UnlockTypes::Facebook:
                UpdateBehaviour(facebookLogoImageCanvasGroup.get());
                break;
            case core::Ship::UnlockTypes::Ads:
                UpdateBehaviour(adsImageCanvasGroup.get());
                if (engine::Label* ads = adsCountText.get()) {
                    ads->setText(UIScreenManager::NUMBER_FORMAT_INFO.format(
                        "{0}X", {static_cast<std::int64_t>(ship->getAdsLeft())}));
                }
                break;
            case core::Ship::UnlockTypes::Orbs:
                UpdateBehaviour(orbsGoalTextCanvasGroup.get());
                if (engine::Label* orbs = orbsGoalText.get()) {
                    orbs->setText(UIScreenManager::NUMBER_FORMAT_INFO.format(
                        "{0:N0} <sprite=0>", {static_cast<std::int64_t>(ship->requiredOrbs)}));
                }
                break;
            case core::Ship::UnlockTypes::Free:
                UpdateBehaviour(nullptr);
                break;
            default:
                throw std::invalid_argument("Unknown Ship.UnlockType: " +
                                            std::to_string(static_cast<int>(type)));
        }
        return;
    }
    isAnimated ? UpdateColorsAnimated(true) : UpdateColorsInstant(true);
    // The selected ship takes the same path as a click, so the screen is told about this tile here
    // as well.
    if (selectedShipId == ShipId()) {
        OnAvailableTileSelected();
    } else {
        UpdateBehaviour(nullptr);
    }
}

void HangarTile::DeselectTile() {
    UpdateBehaviour(nullptr);
}

void HangarTile::CancelReward() {
    if (core::Ship* ship = ShipInfo()) {
        ship->cancelReward();
    }
}

// The tier's number is the index of the last bright star: a value of 1 lights stars 0 and 1 and
// dims star 2 to 0.2. Only alpha changes here; the colour itself is left to SetStarsColour.
void HangarTile::UpdateTier(core::SpacecraftTier tier) {
    const int bright = static_cast<int>(tier);
    for (std::size_t i = 0; i < starImages.size(); ++i) {
        if (engine::CanvasImage* star = starImages[i].get()) {
            star->setColour(withAlpha(
                star->colour(), static_cast<int>(i) <= bright ? ACTIVE_STAR_ALPHA : INACTIVE_STAR_ALPHA));
        }
    }
}

// Takes over the colour but keeps each star's own alpha, which carries the tier; using the given
// alpha would make all stars equally bright.
void HangarTile::SetStarsColour(engine::Colour colour) {
    for (auto& ref : starImages) {
        if (engine::CanvasImage* star = ref.get()) {
            star->setColour(withAlpha(colour, star->colour().a));
        }
    }
}

// A running colour fade is killed first, since its next step would overwrite the colours set here.
void HangarTile::UpdateColorsInstant(bool isAvailable) {
    if (colorsTweener_) {
        colorsTweener_->kill();
        colorsTweener_.reset();
    }
    if (TweenButton* button = tileButton.get()) {
        button->colours = isAvailable ? availableTileColors : unavailableTileColors;
        button->ApplyColours();
    }
    if (uiPlayer_ != nullptr) {
        isAvailable ? uiPlayer_->SetColors(paletteCore(), paletteTint())
                    : uiPlayer_->SetColors(unavailableShipCoreColor, unavailableShipTintColor);
    }
    SetStarsColour(isAvailable ? availableStarColor : unavailableStarColor);
}

// One step of the fade, with t 0 for locked and 1 for available; at 0.5 each colour lies halfway.
// The palette is read afresh at every step, so a background change during the fade is picked up.
void HangarTile::ApplyColorsAt(float t) {
    if (TweenButton* button = tileButton.get()) {
        button->colours = lerpBlock(unavailableTileColors, availableTileColors, button->colours, t);
        button->ApplyColours();
    }
    if (uiPlayer_ != nullptr) {
        uiPlayer_->SetColors(engine::Colour::lerp(unavailableShipCoreColor, paletteCore(), t),
                             engine::Colour::lerp(unavailableShipTintColor, paletteTint(), t));
    }
    SetStarsColour(engine::Colour::lerp(unavailableStarColor, availableStarColor, t));
}

// Jumps to the opposite state and fades from there, so the change can be seen whatever the tile
// showed before. The instant call also kills an earlier fade.
void HangarTile::UpdateColorsAnimated(bool isAvailable) {
    UpdateColorsInstant(!isAvailable);
    // Through the manager, so that touch and mouse users see no selection.
    if (UIScreenManagerBase* manager = UIScreenManagerBase::Instance(); manager != nullptr && TileButton()) {
        manager->SetSelectedObject(&TileButton()->gameObject());
    }
    if (TweenButton* button = tileButton.get()) {
        // Sets the target block for the values ApplyColorsAt does not blend: lerpBlock keeps those
        // from the button, while the five state colours are overwritten at each step.
        button->colours = isAvailable ? availableTileColors : unavailableTileColors;
    }
    const float from = isAvailable ? 0.0f : 1.0f;
    const float to = isAvailable ? 1.0f : 0.0f;
    const engine::WeakComponent<HangarTile> self(this);
    colorsTweener_ = engine::tween::value(from, to, COLORS_UPDATE_DURATION, [self](float t) {
        if (HangarTile* tile = self.get()) {
            tile->ApplyColorsAt(t);
        }
    });
    colorsTweener_->setTarget(gameObject());
}

// Replaces the click action and its sound together. A null action leaves the tile with no action
// but still sets the sound. The fault sound can also go with an action, as for the orb goal, where
// the click brings up a message.
void HangarTile::SetClick(void (HangarTile::*action)(), bool fault) {
    TweenButton* button = tileButton.get();
    if (button == nullptr) {
        return;
    }
    button->removeListener(kClickKey);
    button->SetOnClickSound(fault ? TweenButton::TweenButtonSound::Fault
                                  : TweenButton::TweenButtonSound::Click);
    if (action != nullptr) {
        const engine::WeakComponent<HangarTile> self(this);
        button->addListener(
            [self, action] {
                if (HangarTile* tile = self.get()) {
                    (tile->*action)();
                }
            },
            kClickKey);
    }
}

// Hides the group shown last, shows the given one (null for none) and wires the click that belongs
// to it. Passing the group already shown skips the hide and plays its show tweens again.
void HangarTile::UpdateBehaviour(engine::CanvasGroup* group) {
    SetClick(nullptr, false);
    // A hide still running is ended before the next change. Left alone, its end callback could
    // switch off a group that has been shown again in the meantime.
    if (fadeBehaviourCanvasGroupTweener_) {
        fadeBehaviourCanvasGroupTweener_->kill(true);
        fadeBehaviourCanvasGroupTweener_.reset();
    }
    if (moveBehaviourCanvasGroupTweener_) {
        moveBehaviourCanvasGroupTweener_->kill(true);
        moveBehaviourCanvasGroupTweener_.reset();
    }
    engine::CanvasGroup* old = previousBehaviourCanvasGroup_;
    if (old != nullptr && old != group && hangarScreen_ != nullptr) {
        const engine::WeakComponent<HangarTile> self(this);
        fadeBehaviourCanvasGroupTweener_ = hangarScreen_->GetFadeTweener(*old, false);
        if (fadeBehaviourCanvasGroupTweener_) {
            fadeBehaviourCanvasGroupTweener_->onComplete([self] {
                if (HangarTile* tile = self.get()) {
                    tile->fadeBehaviourCanvasGroupTweener_.reset();
                }
            });
        }
        auto* rect = old->gameObject().getComponent<engine::RectTransform>();
        // Held apart from the tile's reference, so the old group is still switched off if the tile
        // has gone but the group's object has not.
        const engine::WeakObject oldObject(&old->gameObject());
        moveBehaviourCanvasGroupTweener_ =
            rect != nullptr ? hangarScreen_->GetMoveTweener(*rect, false) : nullptr;
        if (moveBehaviourCanvasGroupTweener_) {
            moveBehaviourCanvasGroupTweener_->onComplete([self, oldObject] {
                if (HangarTile* tile = self.get()) {
                    tile->moveBehaviourCanvasGroupTweener_.reset();
                }
                if (engine::GameObject* o = oldObject.get()) {
                    o->setActive(false);
                }
            });
        } else {
            // Switching off is normally left to the end of the move; with no move tween nothing
            // would do it later, so it happens at once.
            old->gameObject().setActive(false);
        }
    }
    previousBehaviourCanvasGroup_ = group;
    if (group == nullptr) {
        SetClick(&HangarTile::OnAvailableTileSelected, false);
        return;
    }
    group->gameObject().setActive(true);
    if (hangarScreen_ != nullptr) {
        hangarScreen_->GetFadeTweener(*group, true);
        if (auto* rect = group->gameObject().getComponent<engine::RectTransform>()) {
            hangarScreen_->GetMoveTweener(*rect, true);
        }
    }
    if (group == selectedImageCanvasGroup.get() || group == preloaderImageCanvasGroup.get()) {
        SetClick(nullptr, true);
    } else if (group == orbsGoalTextCanvasGroup.get()) {
        SetClick(&HangarTile::OnClickUnlockWithOrbs, true);
    } else if (group == facebookLogoImageCanvasGroup.get()) {
        SetClick(&HangarTile::OnClickFacebookSendRequests, false);
    } else if (group == adsImageCanvasGroup.get()) {
        SetClick(&HangarTile::OnClickShowReward, false);
    } else {
        throw std::invalid_argument("Unknown behaviour group: " + group->gameObject().name());
    }
}

// Only the listener goes; group and colours stay, and clicks work again after the next SetClick
// that has an action.
void HangarTile::onDisable() {
    if (TweenButton* button = tileButton.get()) {
        button->removeListener(kClickKey);
    }
}

// Reached from a click and from UpdateContent. The screen hears first, then the tile shows its
// selected group, which drops the select action so that a second click does not repeat it.
void HangarTile::OnAvailableTileSelected() {
    if (hangarScreen_ != nullptr) {
        hangarScreen_->OnSelectedShipChanged(this);
    }
    UpdateBehaviour(selectedImageCanvasGroup.get());
}

void HangarTile::OnClickUnlockWithOrbs() {
    if (hangarScreen_ != nullptr) {
        hangarScreen_->ShowMessage(
            StringUtils::Localize(otherTexts ? otherTexts->unlockWithOrbsErrorText : ""));
    }
}

// Opens a popup first; friends are asked only once it has been confirmed and closed. The click is
// ignored while a tile has an ad request in flight.
void HangarTile::OnClickFacebookSendRequests() {
    if (hangarScreen_ == nullptr || hangarScreen_->HangarTileHasRewardRequestRunning() != nullptr) {
        return;
    }
    core::Ship* ship = ShipInfo();
    UIScreenManager* manager = UIScreenManager::Instance();
    if (ship == nullptr || manager == nullptr) {
        return;
    }
    const PopupTexts texts = popupTexts ? *popupTexts : PopupTexts{};
    const std::string kind = ship->fbReqData.value_or("");
    GenericPopupData data;
    data.Title = StringUtils::Localize(texts.facebookSendRequestTitleText);
    // The friend count fills {0} and the orb figure {1}, so each translation has to use the places
    // in that sense.
    data.Description = UIScreenManager::NUMBER_FORMAT_INFO.format(
        StringUtils::Localize(texts.facebookSendRequestDescriptionText),
        {static_cast<std::int64_t>(core::GCore::getFBReqFriendsCount(kind)),
         static_cast<std::int64_t>(core::GCore::getFBReqFriendsCollectOrbs(kind))});
    data.HasCancelButton = true;
    const engine::WeakComponent<HangarTile> self(this);
    data.ConfirmCallbackAfterClosing = [self] {
        // Time has passed since the click, so tile, screen and ship are all checked again before
        // use.
        HangarTile* tile = self.get();
        if (tile == nullptr || tile->hangarScreen_ == nullptr) {
            return;
        }
        core::Ship* asked = tile->ShipInfo();
        if (asked == nullptr) {
            return;
        }
        // Input stays off until askFBFriends answers. The answer turns it back on before looking
        // at the error, so success and failure both free the screen, and it holds the screen
        // rather than the tile, which may be gone by then.
        tile->hangarScreen_->UpdateInteractableState(false, false);
        const engine::WeakComponent<UIHangarScreen> screen(tile->hangarScreen_);
        asked->askFBFriends([screen](const std::optional<std::string>& error) {
            if (UIHangarScreen* hangar = screen.get()) {
                hangar->UpdateInteractableState(true, false);
            }
            if (!error || error->empty()) {
                core::QuorvelAnalytics::Get().ShipFacebookShown();
            } else if (ToastController* toasts = ToastController::Instance()) {
                toasts->OpenGenericToast(StringUtils::Localize(*error));
            }
        });
    };
    manager->OpenScreen(manager->Screens.GenericPopup, data, true);
}

void HangarTile::OnClickShowReward() {
    if (hangarScreen_ == nullptr || hangarScreen_->HangarTileHasRewardRequestRunning() != nullptr) {
        return;
    }
    core::Ship* ship = ShipInfo();
    if (ship == nullptr) {
        return;
    }
    // Claimed before the routine and the ad start: the routine checks this claim when its wait is
    // over, and OnRewardFinished gives it up.
    hangarScreen_->SetHangarTileHasRewardRequestRunning(this);
    UpdateBehaviour(preloaderImageCanvasGroup.get());
    // Set before showReward, so that an answer arriving at once finds the lock marked and releases
    // it.
    inputLockRunning_ = true;
    disableInputDuringRewardLoadRoutine_ = startRoutine(DisableInputDuringRewardLoadRoutine());
    const engine::WeakComponent<HangarTile> self(this);
    ship->showReward([self](bool isSuccessful) {
        if (HangarTile* tile = self.get()) {
            tile->OnRewardFinished(isSuccessful);
        }
    });
}

// Keeps input off for the first second of the ad request, then gives it back even if the ad is
// still loading. If the request is no longer this tile's, only the flag is cleared.
engine::Routine HangarTile::DisableInputDuringRewardLoadRoutine() {
    hangarScreen_->UpdateInteractableState(false, false);
    co_await engine::WaitSeconds{REWARD_DISABLE_INPUT_DURATION};
    if (hangarScreen_->HangarTileHasRewardRequestRunning() == this) {
        hangarScreen_->UpdateInteractableState(true, false);
    }
    inputLockRunning_ = false;
}

void HangarTile::OnRewardFinished(bool isSuccessful) {
    // An answer after 0.4 seconds finds the lock running, stops the routine and restores input at
    // once. After 3 seconds the routine has already done so, at 1 second, and this block is
    // skipped.
    if (inputLockRunning_) {
        stopRoutine(disableInputDuringRewardLoadRoutine_);
        inputLockRunning_ = false;
        hangarScreen_->UpdateInteractableState(true, false);
    }
    hangarScreen_->SetHangarTileHasRewardRequestRunning(nullptr);
    core::Ship* ship = ShipInfo();
    if (!isSuccessful || ship == nullptr) {
        UpdateBehaviour(adsImageCanvasGroup.get());
        return;
    }
    if (ship->isAvailable()) {
        UpdateColorsAnimated(true);
        // Dropping the preloader group also wires the click to select the ship, so an unlocked
        // ship is not put to use until the player clicks again.
        UpdateBehaviour(nullptr);
        hangarScreen_->ResetMessage();
        core::QuorvelAnalytics::Get().OnShipUnlocked("ads");
        return;
    }
    core::QuorvelAnalytics::Get().ShipAdShown(ship->getAdsLeft());
    // More ads are needed: the ads group replaces the preloader and a click can start the next
    // one. With two left the label reads "2X".
    UpdateBehaviour(adsImageCanvasGroup.get());
    if (engine::Label* ads = adsCountText.get()) {
        ads->setText(UIScreenManager::NUMBER_FORMAT_INFO.format(
            "{0}X", {static_cast<std::int64_t>(ship->getAdsLeft())}));
    }
}

// Grows the preview to the scale saved by Init; a tile with no preview ignores the call. Killing
// the earlier tween keeps a show and a hide from both writing the scale.
void HangarTile::ShowUIPlayerShip() {
    if (uiPlayer_ == nullptr) {
        return;
    }
    if (previewTweener_) {
        previewTweener_->kill();
    }
    const ScreenTweenAnimationInfo info =
        tweenAnimationInfo ? *tweenAnimationInfo : ScreenTweenAnimationInfo{};
    previewTweener_ = engine::tween::scale(uiPlayer_->transform(), uiPlayerScale_, info.showDurationPerItem);
    previewTweener_->setDelay(info.showDelayBetweenItems).setEase(info.showCurve).setUnscaled();
    previewTweener_->setTarget(uiPlayer_->gameObject());
}

// Shrinks the preview to nothing but keeps its object, so a later show needs no new instance.
void HangarTile::HideUIPlayerShip() {
    if (uiPlayer_ == nullptr) {
        return;
    }
    if (previewTweener_) {
        previewTweener_->kill();
    }
    const ScreenTweenAnimationInfo info =
        tweenAnimationInfo ? *tweenAnimationInfo : ScreenTweenAnimationInfo{};
    previewTweener_ = engine::tween::scale(uiPlayer_->transform(), glm::vec3(0.0f), info.hideDurationPerItem);
    previewTweener_->setDelay(info.hideDelayBetweenItems).setEase(info.hideCurve).setUnscaled();
    previewTweener_->setTarget(uiPlayer_->gameObject());
}

// Lists the content fields only; run-time state such as the tweeners and the ad lock is left out
// and starts from the defaults in the header.
void HangarTile::registerType(engine::TypeRegistry& types) {
    types.component<HangarTile>("HangarTile")
        .field("availableTileColors", &HangarTile::availableTileColors)
        .field("unavailableTileColors", &HangarTile::unavailableTileColors)
        .field("availableStarColor", &HangarTile::availableStarColor)
        .field("unavailableStarColor", &HangarTile::unavailableStarColor)
        .field("unavailableShipCoreColor", &HangarTile::unavailableShipCoreColor)
        .field("unavailableShipTintColor", &HangarTile::unavailableShipTintColor)
        .field("tileButton", &HangarTile::tileButton)
        .field("playerShipPosition", &HangarTile::playerShipPosition)
        .field("starImages", &HangarTile::starImages)
        .field("selectedImageCanvasGroup", &HangarTile::selectedImageCanvasGroup)
        .field("preloaderImageCanvasGroup", &HangarTile::preloaderImageCanvasGroup)
        .field("orbsGoalTextCanvasGroup", &HangarTile::orbsGoalTextCanvasGroup)
        .field("orbsGoalText", &HangarTile::orbsGoalText)
        .field("facebookLogoImageCanvasGroup", &HangarTile::facebookLogoImageCanvasGroup)
        .field("adsImageCanvasGroup", &HangarTile::adsImageCanvasGroup)
        .field("adsCountText", &HangarTile::adsCountText)
        .field("nameText", &HangarTile::nameText)
        .field("popupTexts", &HangarTile::popupTexts)
        .field("otherTexts", &HangarTile::otherTexts)
        .field("tweenAnimationInfo", &HangarTile::tweenAnimationInfo);
}

}  // namespace game
