#pragma once
// ArtefactTile: one artefact of the collection. A found one shows its icon on its background (the "eye"
// also a play mark, since tapping it opens the hidden mini-game); a missing one shows only the tile in its
// locked colours, and, when it is the next to find, the energy cells it needs.
#include "core/ArtifactData.h"
#include "engine/CanvasImage.h"
#include "engine/Component.h"
#include "engine/Label.h"
#include "engine/ObjectRef.h"
#include "engine/Selectable.h"

#include <string>

namespace engine {
class TypeRegistry;
}

namespace game {

class TweenButton;
class UIArtifactScreen;

class ArtefactTile : public engine::Component {
public:
    static void registerType(engine::TypeRegistry& types);

    /* CONTENT */
    engine::ColourBlock availableTileColors;
    engine::ColourBlock unavailableTileColors;
    engine::ComponentRef<TweenButton> tileButton;
    engine::ComponentRef<engine::CanvasImage> artifactImage;
    engine::ComponentRef<engine::CanvasImage> artifactPlayButton;
    engine::ComponentRef<engine::CanvasImage> artifactBgrImage;
    engine::ComponentRef<engine::Label> orbsRequiredText;

    void Init(UIArtifactScreen& artefactScreen, const core::ArtifactData& artifactData, int tileIndex);
    // Shows the artefact as found; false (the flags change nothing here).
    bool UpdateContent(const std::string& id, bool forceUnavailable, bool isAnimated);
    void HideContent(bool showOrbs, const std::string& orbsText);
    void UpdateColorsInstant(bool isAvailable);
    void OnAvailableTileSelected();

    [[nodiscard]] const std::string& ArtifactID() const { return artifactData_.id; }
    [[nodiscard]] TweenButton* TileButton() const { return tileButton.get(); }
    [[nodiscard]] int TileIndex() const { return tileIndex_; }

    // The art of an icon or background named by a record ("artifacts/eye_icon").
    [[nodiscard]] static std::string ArtPath(const std::string& name);

    void awake() override;

private:
    UIArtifactScreen* artefactScreen_ = nullptr;
    core::ArtifactData artifactData_;
    int tileIndex_ = 0;
};

}  // namespace game
