#pragma once
// UILandingScreen: the first screen of the game scene. Play starts a campaign run; the arcade and
// challenges buttons, shown once those modes are unlocked, switch the game into that mode and open the
// game-over hub on its panel, from which the run starts. Each mode button carries a flashing marker for
// what is new there. The back action quits the game. Leaving it takes the start-up logo away.

#include "engine/ObjectRef.h"
#include "run/GameState.h"
#include "ui/UIScreenBase.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class ImageFlasher;
class TweenButton;

class UILandingScreen : public UIScreenTweened {
public:
    static void registerType(engine::TypeRegistry& types);

    engine::ComponentRef<TweenButton> playButton;
    engine::ComponentRef<TweenButton> arcadeButton;
    engine::ComponentRef<TweenButton> challengesButton;
    engine::ComponentRef<ImageFlasher> arcadeIndicator;
    engine::ComponentRef<ImageFlasher> challengesIndicator;

    void awake() override;
    void OnEnter(const std::any& data) override;
    void OnGainedFocus() override;
    void OnExit() override;
    void PerformBack() override;

    void ActivateGameModeButtons();
    void OnPlayButtonPressed();
    void OnArcadeButtonPressed() { openModeHub(GameMode::Arcade); }
    void OnChallengesButtonPressed() { openModeHub(GameMode::Challenge); }

private:
    void openModeHub(GameMode mode);
    bool left_ = false;  // one way out per visit, however many presses arrive before it closes
};

}  // namespace game
