#pragma once
// UILandingScreen: the screen a player meets before a run: its prompt, and a tap, a click or "Jump" /
// "UISubmit" while it is the interactable top screen, which toggles to the heads-up display and so starts a
// run. Leaving it hides the game logo.

#include "engine/Label.h"
#include "engine/ObjectRef.h"
#include "ui/UIScreenBase.h"

#include <string>

namespace engine {
class TypeRegistry;
}

namespace game {

class UILandingScreen : public UIScreenBase {
public:
    static void registerType(engine::TypeRegistry& types);

    // The prompt, which shows the term's text in the player's language and pulses while it waits.
    engine::ComponentRef<engine::Label> promptLabel;
    std::string promptTerm = "intro.tap";

    // Leaves for the heads-up display, which starts the run.
    void PlayGame();

    void awake() override;
    void OnEnter(const std::any& data) override;
    void OnExit() override;
    void update() override;

private:
    bool played_ = false;  // one run per visit, however many presses arrive before the toggle
};

}  // namespace game
