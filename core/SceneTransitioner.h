#pragma once
// SceneTransitioner: moves the game from one scene to the next behind a full-screen black mask. It fades
// the mask in, loads the next scene in the background with its activation held back, lets it activate,
// waits until the new scene confirms that it is ready, and fades the mask out again, showing the game
// logo on the way when asked. It also closes the additive intro and brings the player back from the hidden
// mini-game (to the landing screen, or through a deep link straight to the artefact screen).
//
// One per process: created in the entry scene, it survives scene loads; a later duplicate destroys its
// own object. The mask, the transition camera and the game logo are children of its object.
//
// Two waits that the design leaves without a limit end after a time-out instead, with a log line, so the
// screen never stays black: the new scene's ready confirmation and a load that never finishes. A scene
// that cannot load leaves the current one and uncovers it again.

#include "engine/Component.h"
#include "engine/ObjectRef.h"
#include "engine/Routine.h"
#include "engine/SceneManager.h"
#include "engine/Tween.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class TypeRegistry;
}

namespace core {

class SceneTransitioner : public engine::Component {
public:
    static constexpr float FADEOUT_FAST = 0.2f;
    static constexpr float FADEOUT_NORMAL = 0.5f;
    // The engine's background load stops just below 0.9 while its activation is held.
    static constexpr float ACTIVATION_PROGRESS = 0.89f;
    static constexpr float OPEN_DELAY = 0.5f;
    static constexpr float CONFIRMATION_TIMEOUT = 20.0f;  // real seconds

    // The record of a trip into the mini-game: the game mode to restore (the run's GameMode value) and
    // whether the return lands on the artefact screen.
    struct MiniGameMetaInfo {
        std::int32_t CurrentGameMode = 0;
        bool DeepLinkToArtifactsScreen = false;
    };

    static void registerType(engine::TypeRegistry& types);
    static SceneTransitioner* Instance() { return instance_; }

    // Renders the mask and the logo; active only while a transition or the logo is on.
    engine::ObjectRef transitionCamera;
    // The mask's object (a black sprite, or a black image on a canvas that lies over every other one, so
    // that it covers the screens too); only its alpha changes.
    engine::ObjectRef mask;
    // Absent until the first trip into the mini-game, then kept.
    std::optional<MiniGameMetaInfo> MiniGameMetaInformation;

    // Told when a scene asked for cannot be loaded (the scene, the reason), after the mask has gone again.
    std::function<void(const std::string& scene, const std::string& reason)> onSceneLoadFailed;

    void WaitForSceneReadyConfirmation() { waitForConfirmation = true; }
    void ConfirmSceneReady();
    // The load-after-fade form.
    void LoadScene(std::string sceneName, bool showGameLogo, float fadeOutTime,
                   std::function<engine::Routine()> scheduleBeforeLoad = {});
    void LoadScene(std::string sceneName, bool showGameLogo, bool loadAfterFade, float fadeOutTime,
                   std::function<engine::Routine()> scheduleBeforeLoad = {});
    void UnloadAdditiveScene(const std::string& sceneName);
    void HideGameLogo();

    /* STATE (read by tests and tools) */
    [[nodiscard]] float maskAlpha() const { return maskAlpha_; }
    [[nodiscard]] bool isCameraActive() const;
    [[nodiscard]] bool isWaitingForConfirmation() const { return waitForConfirmation; }
    [[nodiscard]] const std::string& lastRequestedScene() const { return requested_; }
    // From LoadScene until the new scene is uncovered (or the load failed).
    [[nodiscard]] bool isTransitioning() const { return transitioning_; }
    int readyConfirmations = 0;

    void awake() override;
    void onDestroy() override;

protected:
    // The progress of a held-back load as the fade's start reads it (a test scripts it).
    [[nodiscard]] virtual float loadProgress(const engine::SceneManager::Load& load) const {
        return load.progress();
    }

private:
    engine::Routine loadAfterFade(std::string name, bool showGameLogo, float fadeOutTime,
                                  std::function<engine::Routine()> scheduleBeforeLoad);
    engine::Routine loadBeforeFade(std::string name, bool showGameLogo, float fadeOutTime);
    engine::Routine openScene(std::shared_ptr<engine::SceneManager::Load> load, bool showGameLogo);
    // Uncovers the scene that is there and tells onSceneLoadFailed.
    engine::Routine failed(std::string scene, std::string reason);
    engine::Routine closeAdditive(std::string name);
    engine::Routine hideLogo();
    engine::Routine fadeTo(float alpha, float seconds);
    // Starts the background load held back; nullptr for a scene built in code (loaded at once) or, with
    // failed set and a log line, one that cannot load.
    std::shared_ptr<engine::SceneManager::Load> startLoad(const std::string& name, bool& failed);
    engine::Routine uncover();
    void setMaskAlpha(float alpha);
    void setCameraActive(bool active);

    static inline SceneTransitioner* instance_ = nullptr;
    bool waitForConfirmation = false;
    float maskAlpha_ = 0.0f;
    engine::TweenPtr fade_;
    std::string requested_;
    bool transitioning_ = false;
    std::string failure_;  // why the last load could not start
};

}  // namespace core
