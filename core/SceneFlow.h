#pragma once
// SceneFlow: what the start-up and the scene transitions ask of the game library above the core (input,
// the screen manager, the run controller). The game library installs the calls when it registers its
// types; an empty call is skipped, so the core's flow also runs without the game's screens (its tests).

#include <cstdint>
#include <functional>

namespace core {

struct SceneFlow {
    // InputController.Instance.InitializeInput.
    std::function<void()> initializeInput;
    // The screen manager's landing screen, opened (animated or not).
    std::function<void(bool animated)> openLandingScreen;
    // A return from the mini-game straight to the artefact screen, everything before the mask fades:
    // the mode restored, the screens opened and closed in their order, camera and ship set.
    std::function<void(std::int32_t gameMode)> prepareArtifactScreenReturn;
    // The artefact screen's UpdateInteractableState(interactable, false).
    std::function<void(bool interactable)> setArtifactScreenInteractable;
    // LevelTester.OpenGameplayScene when a level tester is there (true); false, and nothing done, otherwise.
    std::function<bool()> openLevelTester;
    // GameController.PrepareGameAfterIntro; false when there is no run controller.
    std::function<bool()> prepareGameAfterIntro;

    static SceneFlow& hooks();
};

}  // namespace core
