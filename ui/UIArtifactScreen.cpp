/*
 * Shows a scrolling list of artefact tiles and keeps their found or missing state and their
 * navigation links up to date. BuildTiles runs from start or OnEnter, whichever comes first, and
 * fills artefacts_ and artefactTiles_ as parallel arrays; OnEnter then sets each tile's content
 * from the artifacts manager, scrolls the list and selects the first tile. While the screen
 * listens to NavigationController, OnSelectedObjectChanged relinks the back button to the tile the
 * selection came from. A click on the back button and PerformBack both lead to
 * OnBackButtonPressed, which toggles to the game-over screen.
 */
#include "ui/UIArtifactScreen.h"

#include "core/ArtifactsManager.h"
#include "core/GCore.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "run/GameController.h"
#include "ui/ArtefactTile.h"
#include "ui/ListNavigation.h"
#include "ui/NavigationController.h"
#include "ui/ScrollView.h"
#include "ui/TweenButton.h"
#include "ui/TweenedScreenFields.h"
#include "ui/UIGameOverScreen.h"
#include "ui/UIScreenManager.h"

namespace game {

void UIArtifactScreen::awake() {
    UIScreenTweened::awake();
    if (TweenButton* back = backButton.get()) {
        // The listener holds the screen weakly, so a click that comes after the screen is gone
        // finds null and does nothing.
        const engine::WeakComponent<UIArtifactScreen> self(this);
        back->addListener([self] {
            if (UIArtifactScreen* screen = self.get()) {
                screen->OnBackButtonPressed();
            }
        });
    }
}

void UIArtifactScreen::start() {
    BuildTiles();
}

void UIArtifactScreen::BuildTiles() {
    if (built_) {
        return;
    }
    // Set before the content checks, so the first call is the only attempt: after the warning
    // below, later calls return at once and the list stays empty.
    built_ = true;
    const GameController* controller = GameController::Instance();
    ScrollView* list = scrollView.get();
    if (controller == nullptr || artefactTileTemplate == nullptr || list == nullptr) {
        engine::Log::warning("artefacts: nothing to show");
        return;
    }
    artefacts_ = core::GCore::get().getArtifactsManager().getAllArtifacts();
    for (std::size_t i = 0; i < artefacts_.size(); ++i) {
        const core::ArtifactData* data = controller->GetArtifactDataWithId(artefacts_[i]);
        if (data == nullptr) {
            engine::Log::warning("artefacts: no record for {}", artefacts_[i]);
            continue;
        }
        engine::GameObject& object = artefactTileTemplate->instantiate(&list->transform());
        object.setName("Tile " + artefacts_[i]);
        ArtefactTile* tile = object.getComponent<ArtefactTile>();
        if (tile == nullptr) {
            engine::Log::error("artefacts: the tile template has no ArtefactTile");
            engine::GameObject::destroy(object);
            break;
        }
        // The index is the number of tiles made so far, not i, so an id without a record leaves no
        // gap. With ids a, b, c and no record for b, tile a gets 0 and tile c gets 1.
        tile->Init(*this, *data, static_cast<int>(artefactTiles_.size()));
        artefactTiles_.push_back(tile);
        if (TweenButton* button = tile->TileButton()) {
            list->AddButton(*button, true);
        }
    }
    // Tiles and ids stay index for index.
    artefacts_.clear();
    // Skipped ids must drop out, because OnEnter and OnSelectedArtefactChanged read artefacts_ by
    // a tile's index. In the example above the list shrinks from a, b, c to a, c.
    for (const ArtefactTile* tile : artefactTiles_) {
        artefacts_.push_back(tile->ArtifactID());
    }
    UpdateFirstTileNavigation();
    UpdateBackButtonNavigation(artefactTiles_.empty() ? nullptr : artefactTiles_.front());
}

void UIArtifactScreen::OnEnter(const std::any& data) {
    UIScreenTweened::OnEnter(data);
    BuildTiles();
    core::ArtifactsManager& manager = core::GCore::get().getArtifactsManager();
    // Starting at -1 makes tile 0 the next one when nothing is found yet. With 0 and 2 found and 1
    // and 3 missing, tiles 1 and 3 both show their cost; with only 0 found, tile 1 shows it and
    // later tiles are hidden without one.
    int lastFound = -1;
    for (std::size_t i = 0; i < artefactTiles_.size(); ++i) {
        const std::string& id = artefacts_[i];
        ArtefactTile* tile = artefactTiles_[i];
        if (manager.isArtifactFound(id)) {
            tile->UpdateContent(id, false, false);
            lastFound = static_cast<int>(i);
        } else if (static_cast<int>(i) == lastFound + 1) {
            tile->HideContent(true, UIScreenManager::NUMBER_FORMAT_INFO.format(
                                        "{0:N0} <sprite=0>",
                                        {static_cast<std::int64_t>(manager.getArtifactsEnergyCells(id))}));
        } else {
            tile->HideContent(false, "");
        }
    }
    if (ScrollView* list = scrollView.get()) {
        list->ScrollFocus(0, true, ScrollView::SCROLL_DURATION);
    }
    if (!artefactTiles_.empty() && artefactTiles_.front()->TileButton() != nullptr) {
        if (UIScreenManagerBase* screens = UIScreenManagerBase::Instance()) {
            screens->SetSelectedObject(&artefactTiles_.front()->TileButton()->gameObject());
        }
    }
}

void UIArtifactScreen::OnGainedFocus() {
    UIScreenTweened::OnGainedFocus();
    core::GCore::get().setPage(core::GCore::Pages::Artifacts);
}

void UIArtifactScreen::PerformBack() {
    if (TweenButton* back = backButton.get()) {
        // Submitting the button reaches the listener added in awake, so this path gets the same
        // handling as a click; the direct call serves a screen without a back button.
        back->onSubmit();
    } else {
        OnBackButtonPressed();
    }
}

void UIArtifactScreen::OnBackButtonPressed() {
    if (UIScreenManager* manager = UIScreenManager::Instance()) {
        manager->ToggleScreen(this, manager->Screens.GameOverScreen, {}, true);
    }
}

void UIArtifactScreen::OnSelectedArtefactChanged(ArtefactTile* selectedAvailableArtefactTile) {
    if (selectedAvailableArtefactTile == nullptr) {
        return;
    }
    // A negative index would turn into a huge unsigned number and fail the bounds check below.
    const auto index = static_cast<std::size_t>(selectedAvailableArtefactTile->TileIndex());
    if (index < artefacts_.size() && artefacts_[index] == eyeKey) {
        if (GameController* controller = GameController::Instance()) {
            controller->OpenEyeContact();
        }
    }
}

void UIArtifactScreen::UpdateFirstTileNavigation() {
    if (artefactTiles_.empty() || artefactTiles_.front()->TileButton() == nullptr) {
        return;
    }
    LinkFirstListItem(*artefactTiles_.front()->TileButton(),
                      artefactTiles_.size() > 1 ? artefactTiles_[1]->TileButton() : nullptr,
                      backButton.get());
}

void UIArtifactScreen::UpdateBackButtonNavigation(ArtefactTile* navigationHangarTile) {
    TweenButton* back = backButton.get();
    if (back != nullptr && navigationHangarTile != nullptr && navigationHangarTile->TileButton() != nullptr) {
        LinkBackButton(*back, *navigationHangarTile->TileButton());
    }
}

// Reacts only when the selection moves onto the back button from a tile, and links the button to
// that tile. A previous object that is not a tile's button leaves the link as it was.
void UIArtifactScreen::OnSelectedObjectChanged(engine::GameObject* previousSelectedGO,
                                               engine::GameObject* newSelectedGO) {
    TweenButton* back = backButton.get();
    if (back == nullptr || newSelectedGO != &back->gameObject() || previousSelectedGO == nullptr) {
        return;
    }
    for (ArtefactTile* tile : artefactTiles_) {
        if (tile->TileButton() != nullptr && &tile->TileButton()->gameObject() == previousSelectedGO) {
            UpdateBackButtonNavigation(tile);
            return;
        }
    }
}

void UIArtifactScreen::OnEnterAddListeners() {
    UIScreenTweened::OnEnterAddListeners();
    // The flag pairs each add with one remove, so entering twice without an exit does not register
    // the handler twice.
    if (!listening_) {
        NavigationController::OnSelectedObjectChanged.add(this, &UIArtifactScreen::OnSelectedObjectChanged);
        listening_ = true;
    }
}

void UIArtifactScreen::OnExitRemoveListeners() {
    UIScreenTweened::OnExitRemoveListeners();
    if (listening_) {
        NavigationController::OnSelectedObjectChanged.remove(this,
                                                             &UIArtifactScreen::OnSelectedObjectChanged);
        listening_ = false;
    }
}

void UIArtifactScreen::registerType(engine::TypeRegistry& types) {
    auto builder = types.component<UIArtifactScreen>("UIArtifactScreen");
    addTweenedScreenFields(builder)
        .field("scrollView", &UIArtifactScreen::scrollView)
        .field("backButton", &UIArtifactScreen::backButton)
        .field("artefactTileTemplate", &UIArtifactScreen::artefactTileTemplate);
}

}  // namespace game
