#pragma once
// UIGameModeButtonsPanel: the hub's mode tabs (campaign, arcade, challenges, left to right) with a line
// under the selected one that slides across when the mode changes, the selected tab in its mode's colours
// and the others in the unavailable ones, and the flashing "new" markers of the arcade and challenges tabs.

#include "engine/CanvasImage.h"
#include "engine/Component.h"
#include "engine/ObjectRef.h"
#include "engine/Selectable.h"
#include "engine/Tween.h"
#include "run/GameState.h"

#include <glm/vec3.hpp>

namespace engine {
class TypeRegistry;
}

namespace game {

class ImageFlasher;
class TweenButton;

class UIGameModeButtonsPanel : public engine::Component {
public:
    static constexpr float LINE_MAX_OFFSET = 400.0f;
    static constexpr float TRANSITION_TIME = 0.5f;

    static void registerType(engine::TypeRegistry& types);

    engine::ComponentRef<TweenButton> campaignButton;
    engine::ComponentRef<TweenButton> arcadeButton;
    engine::ComponentRef<TweenButton> challengesButton;
    engine::ComponentRef<engine::CanvasImage> selectedLine;
    engine::ComponentRef<ImageFlasher> arcadeIndicator;
    engine::ComponentRef<ImageFlasher> challengesIndicator;
    engine::ColourBlock campaignActiveColors;
    engine::ColourBlock arcadeActiveColors;
    engine::ColourBlock challengeActiveColors;
    engine::ColourBlock unavailableColors;

    void SetGameMode(GameMode mode, bool animate);
    void SetGameModeInstant(GameMode mode);
    void SetGameModeWithAnimation(GameMode mode);
    // Campaign (-400, 0, 0), Arcade (0, 0, 0), Challenge (400, 0, 0); std::invalid_argument
    // "Invalid GameMode <n>" for any other value.
    [[nodiscard]] static glm::vec3 GetSelectedLinePosition(GameMode mode);
    [[nodiscard]] engine::Colour GetGameColor(GameMode mode) const;
    // The button's colour block with its four state colours each at t between from and to.
    static void UpdateButtonAnimColors(TweenButton& button, const engine::ColourBlock& from,
                                       const engine::ColourBlock& to, float t);
    // The mode's tab becomes the screen manager's selection (selected now or remembered).
    void ForceModeSelection(GameMode mode);
    void ActivateArcadeIndicator(bool activate, bool animate);
    void ActivateChallengesIndicator(bool activate, bool animate);

    [[nodiscard]] TweenButton* tabOf(GameMode mode) const;

private:
    [[nodiscard]] const engine::ColourBlock& activeColoursOf(GameMode mode) const;
    [[nodiscard]] const engine::ColourBlock& targetColoursOf(GameMode tab, GameMode selected) const;
    static void activateIndicator(const engine::ComponentRef<ImageFlasher>& marker, bool activate,
                                  bool animate);

    engine::TweenPtr selectedLineMoveTween_;
    engine::TweenPtr selectedLineColorTween_;
};

}  // namespace game
