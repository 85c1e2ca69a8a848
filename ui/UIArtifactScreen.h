#pragma once
// UIArtifactScreen: the collection of artefacts a campaign run can pick up, one tile each in a scrolling
// list, cheapest first. The missing artefact right after a found one (or the first, when it is missing)
// shows the energy cells it needs. Tapping the "eye" opens the hidden mini-game; back returns to the
// game-over hub. The tiles are built once, at the screen's first frame, and refreshed at every entry.
#include "engine/ObjectRef.h"
#include "engine/Template.h"
#include "ui/UIScreenBase.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class TypeRegistry;
}  // namespace engine

namespace game {

class ArtefactTile;
class ScrollView;
class TweenButton;

class UIArtifactScreen : public UIScreenTweened {
public:
    static void registerType(engine::TypeRegistry& types);

    static constexpr const char* eyeKey = "eye";

    /* CONTENT */
    engine::ComponentRef<ScrollView> scrollView;
    engine::ComponentRef<TweenButton> backButton;
    std::shared_ptr<const engine::Template> artefactTileTemplate;

    [[nodiscard]] const std::vector<std::string>& artefacts() const { return artefacts_; }
    [[nodiscard]] const std::vector<ArtefactTile*>& artefactTiles() const { return artefactTiles_; }

    void awake() override;
    void start() override;
    void OnEnter(const std::any& data) override;
    void OnGainedFocus() override;
    void PerformBack() override;
    void OnEnterAddListeners() override;
    void OnExitRemoveListeners() override;

    void OnBackButtonPressed();
    void OnSelectedArtefactChanged(ArtefactTile* selectedAvailableArtefactTile);

    virtual void UpdateFirstTileNavigation();
    virtual void UpdateBackButtonNavigation(ArtefactTile* navigationHangarTile);
    virtual void OnSelectedObjectChanged(engine::GameObject* previousSelectedGO,
                                         engine::GameObject* newSelectedGO);

private:
    void BuildTiles();

    std::vector<std::string> artefacts_;
    std::vector<ArtefactTile*> artefactTiles_;
    bool built_ = false;
    bool listening_ = false;
};

}  // namespace game
