#pragma once
// UIHangarScreen: every ship of the catalogue as a tile in one scrolling list, with a footer line for
// short messages. It opens on the ship in use, or on a ship that has just become available (the hub hands
// it over as the enter data; that tile then turns from the locked to the available colours once the
// screen is in), and back returns to the game-over hub. At most one rewarded ad is pending per screen;
// while it is, the tiles ignore further ad and friend-request clicks. The tiles are built at the screen's
// first frame (the screen manager activates every screen once at start-up).
#include "engine/Colour.h"
#include "engine/Label.h"
#include "engine/ObjectRef.h"
#include "engine/Template.h"
#include "ui/UIScreenBase.h"

#include <memory>
#include <vector>

namespace engine {
class GameObject;
class TypeRegistry;
}  // namespace engine

namespace game {

class HangarTile;
class ScrollView;
class TweenButton;

class UIHangarScreen : public UIScreenTweened {
public:
    static void registerType(engine::TypeRegistry& types);

    /* CONTENT */
    engine::ComponentRef<ScrollView> scrollView;
    engine::ComponentRef<TweenButton> backButton;
    engine::ComponentRef<engine::Label> footerText;
    std::shared_ptr<const engine::Template> hangarTileTemplate;

    [[nodiscard]] const std::vector<HangarTile*>& hangarTiles() const { return hangarTiles_; }
    [[nodiscard]] HangarTile* HangarTileHasRewardRequestRunning() const { return rewardTile_; }
    void SetHangarTileHasRewardRequestRunning(HangarTile* tile) { rewardTile_ = tile; }
    [[nodiscard]] HangarTile* SelectedAvailableHangarTile() const { return selectedTile_; }

    void awake() override;
    void start() override;
    void OnEnter(const std::any& data) override;
    void OnExit() override;
    void OnGainedFocus() override;
    void OnEnterAnimationCompleted() override;
    void PerformBack() override;
    void OnEnterAddListeners() override;
    void OnExitRemoveListeners() override;

    void OnBackButtonPressed();
    void OnSelectedShipChanged(HangarTile* selectedAvailableHangarTile);
    void ShowMessage(const std::string& message);
    void ResetMessage();

    virtual void UpdateFirstTileNavigation();
    virtual void UpdateBackButtonNavigation(HangarTile* navigationHangarTile);
    virtual void OnSelectedObjectChanged(engine::GameObject* previousSelectedGO,
                                         engine::GameObject* newSelectedGO);

private:
    void BuildTiles();

    std::vector<HangarTile*> hangarTiles_;
    engine::Colour initialFooterTextColor_ = engine::Colour::white();
    std::string unseenShipId_;
    HangarTile* unseenShipHangarTile_ = nullptr;
    HangarTile* rewardTile_ = nullptr;
    HangarTile* selectedTile_ = nullptr;
    bool built_ = false;
    bool listening_ = false;
};

}  // namespace game
