/*
 * Draws one artefact of the collection and passes its click to the artefact screen. Init stores
 * the screen, a copy of the record and the index; from then on UpdateContent draws the found look
 * and HideContent the missing one. Both set the same images, orb label and colours, so a tile can
 * switch between the two looks in either order.
 */
#include "ui/ArtefactTile.h"

#include "engine/GameObject.h"
#include "engine/LoadError.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "run/GameController.h"
#include "ui/TweenButton.h"
#include "ui/UIArtifactScreen.h"

namespace game {

namespace {

void setActive(engine::Component* component, bool active) {
    if (component != nullptr) {
        component->gameObject().setActive(active);
    }
}

// An empty name leaves the image with the sprite it had. A failed load costs only a warning, so
// one bad file does not stop the rest of the tile from being drawn.
void showArt(engine::CanvasImage* image, const std::string& name, bool nativeSize) {
    if (image == nullptr || name.empty()) {
        return;
    }
    try {
        image->setSpritePath(ArtefactTile::ArtPath(name));
        if (nativeSize) {
            image->setNativeSize();
        }
    } catch (const engine::LoadError& error) {
        engine::Log::warning("artefact art missing: {}", error.what());
    }
}

}  // namespace

std::string ArtefactTile::ArtPath(const std::string& name) {
    return "art/" + name + ".svg";
}

void ArtefactTile::awake() {
    // The click stays with the tile for its whole life.
    if (TweenButton* button = tileButton.get()) {
        // The listener is held by the button, so it keeps a weak handle and does nothing once the
        // tile is gone.
        const engine::WeakComponent<ArtefactTile> self(this);
        button->addListener([self] {
            if (ArtefactTile* tile = self.get()) {
                tile->OnAvailableTileSelected();
            }
        });
    }
}

void ArtefactTile::Init(UIArtifactScreen& artefactScreen, const core::ArtifactData& artifactData,
                        int tileIndex) {
    // Kept as a plain pointer: the screen has to outlive the clicks on this tile. Until Init runs
    // it is null and a click is ignored.
    artefactScreen_ = &artefactScreen;
    artifactData_ = artifactData;
    tileIndex_ = tileIndex;
}

bool ArtefactTile::UpdateContent(const std::string& id, bool, bool) {
    UpdateColorsInstant(true);
    setActive(artifactImage.get(), true);
    setActive(artifactBgrImage.get(), true);
    setActive(artifactPlayButton.get(), id == UIArtifactScreen::eyeKey);
    const GameController* controller = GameController::Instance();
    const core::ArtifactData* record =
        controller != nullptr ? controller->GetArtifactDataWithId(id) : nullptr;
    // The controller's record for the id wins; the copy from Init steps in when there is no
    // controller or it does not know the id.
    if (record == nullptr) {
        record = &artifactData_;
    }
    // The icon takes the size of its own art, while the background keeps the size it already has.
    showArt(artifactImage.get(), record->uiIcon, true);
    showArt(artifactBgrImage.get(), record->bgImage, false);
    setActive(orbsRequiredText.get(), false);
    return false;
}

void ArtefactTile::HideContent(bool showOrbs, const std::string& orbsText) {
    if (engine::Label* orbs = orbsRequiredText.get()) {
        orbs->gameObject().setActive(showOrbs);
        if (showOrbs) {
            orbs->setText(orbsText);
        }
    }
    UpdateColorsInstant(false);
    setActive(artifactBgrImage.get(), false);
    setActive(artifactImage.get(), false);
    setActive(artifactPlayButton.get(), false);
}

void ArtefactTile::UpdateColorsInstant(bool isAvailable) {
    if (TweenButton* button = tileButton.get()) {
        button->colours = isAvailable ? availableTileColors : unavailableTileColors;
        button->ApplyColours();
    }
}

void ArtefactTile::OnAvailableTileSelected() {
    if (artefactScreen_ != nullptr) {
        artefactScreen_->OnSelectedArtefactChanged(this);
    }
}

void ArtefactTile::registerType(engine::TypeRegistry& types) {
    types.component<ArtefactTile>("ArtefactTile")
        .field("availableTileColors", &ArtefactTile::availableTileColors)
        .field("unavailableTileColors", &ArtefactTile::unavailableTileColors)
        .field("tileButton", &ArtefactTile::tileButton)
        .field("artifactImage", &ArtefactTile::artifactImage)
        .field("artifactPlayButton", &ArtefactTile::artifactPlayButton)
        .field("artifactBgrImage", &ArtefactTile::artifactBgrImage)
        .field("orbsRequiredText", &ArtefactTile::orbsRequiredText);
}

}  // namespace game
