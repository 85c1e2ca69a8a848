/*
 * Builds one tile per ship, opens the list on the tile that matters and passes the player's choice
 * on to the game controller. BuildTiles runs once, from start or the first OnEnter, whichever
 * comes first; each OnEnter then picks a target tile, scrolls to it, selects it and refreshes all
 * tiles. A newly available ship is drawn in two steps, the second after the enter animation. The
 * raw tile pointers for the selection, the pending reward and the unseen ship are shared state
 * that later calls rely on.
 */
#include "ui/UIHangarScreen.h"

#include "core/GCore.h"
#include "core/QuorvelAnalytics.h"
#include "core/Ship.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "run/GameController.h"
#include "ui/HangarTile.h"
#include "ui/ListNavigation.h"
#include "ui/NavigationController.h"
#include "ui/ScrollView.h"
#include "ui/TweenButton.h"
#include "ui/TweenedScreenFields.h"
#include "ui/UIGameOverScreen.h"
#include "ui/UIScreenManager.h"

namespace game {

void UIHangarScreen::awake() {
    UIScreenTweened::awake();
    if (TweenButton* back = backButton.get()) {
        // The button's listener holds the screen weakly, so a press after the screen has gone does
        // nothing.
        const engine::WeakComponent<UIHangarScreen> self(this);
        back->addListener([self] {
            if (UIHangarScreen* screen = self.get()) {
                screen->OnBackButtonPressed();
            }
        });
    }
}

void UIHangarScreen::start() {
    BuildTiles();
}

void UIHangarScreen::BuildTiles() {
    if (built_) {
        return;
    }
    // Set before the checks below, so the build is attempted once, even when it ends early.
    built_ = true;
    if (engine::Label* footer = footerText.get()) {
        // Taken before any message is shown: ShowMessage puts this colour back each time, and
        // OnEnter calls it right after BuildTiles.
        initialFooterTextColor_ = footer->color();
    }
    GameController* controller = GameController::Instance();
    ScrollView* list = scrollView.get();
    if (controller == nullptr || hangarTileTemplate == nullptr || list == nullptr) {
        engine::Log::warning("hangar: no ships to show");
        return;
    }
    const std::vector<core::SpacecraftData>& ships = controller->SpacecraftsData();
    for (std::size_t i = 0; i < ships.size(); ++i) {
        engine::GameObject& object = hangarTileTemplate->instantiate(&list->transform());
        object.setName("Tile " + ships[i].id);
        HangarTile* tile = object.getComponent<HangarTile>();
        if (tile == nullptr) {
            engine::Log::error("hangar: the tile template has no HangarTile");
            // The same template would lack the component for the next ship too, so the build stops
            // here instead of logging once per ship.
            engine::GameObject::destroy(object);
            return;
        }
        // The catalogue index becomes the tile's index, which OnEnter later hands to ScrollFocus.
        tile->Init(*this, ships[i], static_cast<int>(i));
        hangarTiles_.push_back(tile);
    }
    for (HangarTile* tile : hangarTiles_) {
        if (TweenButton* button = tile->TileButton()) {
            list->AddButton(*button, true);
        }
    }
    UpdateFirstTileNavigation();
    // Until the player reaches the back button from another tile, it leads to the first one.
    UpdateBackButtonNavigation(hangarTiles_.empty() ? nullptr : hangarTiles_.front());
}

void UIHangarScreen::OnEnter(const std::any& data) {
    UIScreenTweened::OnEnter(data);
    BuildTiles();
    ResetMessage();
    ScrollView* list = scrollView.get();
    if (list != nullptr) {
        list->ScrollFocus(0, true, ScrollView::SCROLL_DURATION);
    }
    // any_cast matches the exact type only, so a ship held by value, by const pointer and by plain
    // pointer each needs its own cast. Empty or other data leaves unseen null, which is an
    // ordinary entry.
    const core::Ship* unseen = std::any_cast<core::Ship>(&data);
    if (unseen == nullptr) {
        if (const auto* pointer = std::any_cast<const core::Ship*>(&data)) {
            unseen = *pointer;
        } else if (const auto* mutablePointer = std::any_cast<core::Ship*>(&data)) {
            unseen = *mutablePointer;
        }
    }
    // Only the id is kept, since the ship may live inside data, which belongs to the caller.
    unseenShipId_ = unseen != nullptr ? unseen->shipId : std::string();
    const ScreenTweenAnimationInfo& info = GetScreenTweenAnimationInfo();
    const std::size_t groups = canvasGroupsToTween.size();
    // The time the staggered groups take to appear, used for the scroll to the target. With 0.3 s
    // per item, a 0.1 s delay and 4 groups it is 0.3 + 0.1 * 3 = 0.6 s. Zero groups are handled
    // apart, because 0 - 1 would wrap around in an unsigned type.
    const float duration = info.showDurationPerItem +
                           info.showDelayBetweenItems * static_cast<float>(groups > 0 ? groups - 1 : 0);

    GameController* controller = GameController::Instance();
    const std::string current = controller != nullptr ? controller->CurrentShipId() : std::string();
    // Cleared on every entry, or OnEnterAnimationCompleted would update the tile of an earlier
    // visit again.
    unseenShipHangarTile_ = nullptr;
    HangarTile* target = nullptr;
    for (HangarTile* tile : hangarTiles_) {
        // The unseen ship wins over the ship in use. An empty id means that none was handed over,
        // so it must not match a tile.
        if (!unseenShipId_.empty() && tile->ShipId() == unseenShipId_) {
            target = unseenShipHangarTile_ = tile;
            break;
        }
    }
    if (target == nullptr) {
        for (HangarTile* tile : hangarTiles_) {
            if (tile->ShipId() == current) {
                target = tile;
                break;
            }
        }
    }
    // A ship in use that the catalogue lost: open on the first tile.
    if (target == nullptr && !hangarTiles_.empty()) {
        target = hangarTiles_.front();
    }
    if (target != nullptr) {
        if (list != nullptr) {
            list->ScrollFocus(target->TileIndex(), false, duration);
        }
        // Without a button the tile is still scrolled to, but there is nothing to select.
        if (UIScreenManagerBase* manager = UIScreenManagerBase::Instance(); manager && target->TileButton()) {
            manager->SetSelectedObject(&target->TileButton()->gameObject());
        }
    }
    for (HangarTile* tile : hangarTiles_) {
        // The second argument is true for the unseen ship's tile alone, which stays in its locked
        // look until the enter animation has ended.
        tile->UpdateContent(current, tile == unseenShipHangarTile_, false);
        tile->ShowUIPlayerShip();
    }
    core::QuorvelAnalytics::Get().OnHangarEnter();
}

void UIHangarScreen::OnEnterAnimationCompleted() {
    UIScreenTweened::OnEnterAnimationCompleted();
    if (unseenShipHangarTile_ != nullptr) {
        GameController* controller = GameController::Instance();
        // The flags are now the other way round from OnEnter, which starts the change to the
        // available colours.
        unseenShipHangarTile_->UpdateContent(
            controller != nullptr ? controller->CurrentShipId() : std::string(), false, true);
    }
}

void UIHangarScreen::OnGainedFocus() {
    UIScreenTweened::OnGainedFocus();
    core::GCore::get().setPage(core::GCore::Pages::Hangar);
}

void UIHangarScreen::OnExit() {
    UIScreenTweened::OnExit();
    // A reward still pending must not carry over to the next visit: while rewardTile_ is set, the
    // tiles ignore further ad and friend-request clicks.
    if (rewardTile_ != nullptr) {
        rewardTile_->CancelReward();
        rewardTile_ = nullptr;
    }
    for (HangarTile* tile : hangarTiles_) {
        tile->HideUIPlayerShip();
    }
}

void UIHangarScreen::PerformBack() {
    if (TweenButton* back = backButton.get()) {
        // Submitting the button makes back take the same way as a press; the direct call serves a
        // screen without one.
        back->onSubmit();
    } else {
        OnBackButtonPressed();
    }
}

void UIHangarScreen::OnBackButtonPressed() {
    if (UIScreenManager* manager = UIScreenManager::Instance()) {
        manager->ToggleScreen(this, manager->Screens.GameOverScreen, {}, true);
    }
}

void UIHangarScreen::OnSelectedShipChanged(HangarTile* selectedAvailableHangarTile) {
    // The old tile is deselected only when another replaces it, so choosing the same tile again
    // leaves it selected. Null clears the selection without switching the ship.
    if (selectedTile_ != nullptr && selectedTile_ != selectedAvailableHangarTile) {
        selectedTile_->DeselectTile();
    }
    selectedTile_ = selectedAvailableHangarTile;
    GameController* controller = GameController::Instance();
    if (controller == nullptr || selectedAvailableHangarTile == nullptr) {
        return;
    }
    // Every entry selects the ship in use again; only a real change counts as one.
    const bool changed = controller->CurrentShipId() != selectedAvailableHangarTile->ShipId();
    controller->SwitchShip(selectedAvailableHangarTile->ShipId());
    if (changed) {
        core::QuorvelAnalytics::Get().OnShipChange();
    }
}

void UIHangarScreen::ShowMessage(const std::string& message) {
    if (engine::Label* footer = footerText.get()) {
        footer->setText(message);
        // Any tint given to the footer since the last message is undone here.
        footer->setColor(initialFooterTextColor_);
    }
}

void UIHangarScreen::ResetMessage() {
    ShowMessage("");
}

void UIHangarScreen::UpdateFirstTileNavigation() {
    if (hangarTiles_.empty() || hangarTiles_.front()->TileButton() == nullptr) {
        return;
    }
    // With one ship there is nothing to the first tile's right.
    LinkFirstListItem(*hangarTiles_.front()->TileButton(),
                      hangarTiles_.size() > 1 ? hangarTiles_[1]->TileButton() : nullptr, backButton.get());
}

void UIHangarScreen::UpdateBackButtonNavigation(HangarTile* navigationHangarTile) {
    TweenButton* back = backButton.get();
    // With no tile or no tile button, the existing link stays as it was.
    if (back != nullptr && navigationHangarTile != nullptr && navigationHangarTile->TileButton() != nullptr) {
        LinkBackButton(*back, *navigationHangarTile->TileButton());
    }
}

void UIHangarScreen::OnSelectedObjectChanged(engine::GameObject* previousSelectedGO,
                                             engine::GameObject* newSelectedGO) {
    TweenButton* back = backButton.get();
    // Only a move onto the back button matters here. Coming from the third tile, for example,
    // relinks the button to the third tile, so the player can return to where they left the list.
    if (back == nullptr || newSelectedGO != &back->gameObject() || previousSelectedGO == nullptr) {
        return;
    }
    for (HangarTile* tile : hangarTiles_) {
        if (tile->TileButton() != nullptr && &tile->TileButton()->gameObject() == previousSelectedGO) {
            UpdateBackButtonNavigation(tile);
            return;
        }
    }
}

void UIHangarScreen::OnEnterAddListeners() {
    UIScreenTweened::OnEnterAddListeners();
    // The flag pairs one add with one remove, so entering twice does not subscribe twice, and an
    // exit without an entry removes nothing.
    if (!listening_) {
        NavigationController::OnSelectedObjectChanged.add(this, &UIHangarScreen::OnSelectedObjectChanged);
        listening_ = true;
    }
}

void UIHangarScreen::OnExitRemoveListeners() {
    UIScreenTweened::OnExitRemoveListeners();
    if (listening_) {
        NavigationController::OnSelectedObjectChanged.remove(this, &UIHangarScreen::OnSelectedObjectChanged);
        listening_ = false;
    }
}

void UIHangarScreen::registerType(engine::TypeRegistry& types) {
    auto builder = types.component<UIHangarScreen>("UIHangarScreen");
    // The fields shared by tweened screens go onto the same builder, ahead of this screen's own.
    addTweenedScreenFields(builder)
        .field("scrollView", &UIHangarScreen::scrollView)
        .field("backButton", &UIHangarScreen::backButton)
        .field("footerText", &UIHangarScreen::footerText)
        .field("hangarTileTemplate", &UIHangarScreen::hangarTileTemplate);
}

}  // namespace game
