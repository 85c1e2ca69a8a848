#pragma once
// SceneTransitioner: moves the game from one scene to another behind a fade and keeps what a trip into the
// hidden mini-game needs to come back (MiniGameMetaInfo). It survives scene loads.
//
// Completed by the scene-transitions issue (the fade and the game logo on screen, the ready confirmation
// of the new scene, the intro). What stands: the load after the fade and the preparation routine, and the
// stored trip record.

#include "engine/Component.h"
#include "engine/Routine.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace core {

class SceneTransitioner : public engine::Component {
public:
    // The game mode to restore (the run's GameMode value) and whether the return lands on the artefacts
    // screen.
    struct MiniGameMetaInfo {
        std::int32_t CurrentGameMode = 0;
        bool DeepLinkToArtifactsScreen = false;
    };

    static SceneTransitioner* Instance() { return instance_; }

    std::optional<MiniGameMetaInfo> MiniGameMetaInformation;

    // After the fade (real seconds) and the preparation routine, loads the scene (when the engine knows it).
    void LoadScene(std::string sceneName, bool showGameLogo, float fadeSeconds,
                   std::function<engine::Routine()> prepare = {});
    void ConfirmSceneReady() { ++readyConfirmations; }
    void HideGameLogo() {}

    [[nodiscard]] const std::string& lastRequestedScene() const { return requested_; }
    [[nodiscard]] bool isTransitioning() const { return transitioning_; }
    int readyConfirmations = 0;

    void awake() override;
    void onDestroy() override;

private:
    engine::Routine transition(std::string sceneName, float fadeSeconds,
                               std::function<engine::Routine()> prepare);

    static inline SceneTransitioner* instance_ = nullptr;
    std::string requested_;
    bool transitioning_ = false;
};

}  // namespace core
