#pragma once
// Init: the component of the entry scene "InitialScene". From its first frame to the opening of
// "Gameplay" it shows the preloader, creates the game core, starts the services' start-up chain with its
// done, scene-loader and progress callbacks, applies the device settings and hands the move to "Gameplay"
// to the scene transitioner.
//
// On the platform without native services (Other, the desktop) the services keep neither the loader nor
// the progress callback, so Init loads the first scene's archive through the facade's archive manager
// itself, once start-up is done, and reports its progress the same way: the player always sees progress or
// an error.
//
// Start-up never hangs silently: when neither progress nor the end of start-up arrives for
// START_UP_TIMEOUT real seconds, the preloader shows the error view, and its retry starts the archive load
// again (or, when the archive is in, waits another time-out for the services).

#include "engine/Component.h"
#include "engine/ObjectRef.h"
#include "services/InitialSceneLoader.h"
#include "services/bridge/MiscTypes.h"

#include <optional>
#include <string>

namespace engine {
class TypeRegistry;
}

namespace core {

class PreloaderView;
class SceneTransitioner;

class Init : public engine::Component {
public:
    static constexpr const char* FIRST_SCENE = "Gameplay";
    static constexpr const char* FIRST_SCENE_ARCHIVE = "mainbundle";
    static constexpr const char* INTRO_ARCHIVE = "intro";
    static constexpr float START_UP_TIMEOUT = 30.0f;  // real seconds without progress
    static constexpr const char* TIMEOUT_MESSAGE =
        "Starting takes too long. Check your connection and retry.";
    static constexpr const char* SCENE_ERROR_MESSAGE =
        "The game's data could not be opened. Retry, or reinstall the game if it happens again.";

    static void registerType(engine::TypeRegistry& types);

    // The preloader screen's object (a component implementing PreloaderView) and the transitioner's.
    engine::ObjectRef preloadUI;
    engine::ObjectRef sceneTransitioner;
    bool hasInitializedTransition = false;

    void start() override;
    void update() override;

    // Bound to the retry button of the preloader's error view.
    void OnRetryButtonPressed();
    void InitEnvironment();
    // The device's quality data of a quality tag ("<fps>_<samples>", see QualityData): the target frame
    // rate and the anti-aliasing samples.
    static void ApplyQualityTag(const std::optional<std::string>& tag);
    [[nodiscard]] std::optional<std::string> getDefaultBundleVariant() const;
    static bool isTVnVIDIAShield(const std::optional<services::ConnectedDisplayInfo>& info);
    void OpenGameplaySceneAsync();

    // The record the scene-loader callback answers.
    [[nodiscard]] services::InitialSceneLoader sceneLoader() const;
    // The three callbacks handed to initCore (public so that a test can drive them as the services do).
    void onStartUpDone();
    void onProgress(int progress, const std::optional<std::string>& error);

    [[nodiscard]] bool isStartUpDone() const { return coreDone_; }
    [[nodiscard]] bool isArchiveLoaded() const { return archiveDone_; }

private:
    [[nodiscard]] PreloaderView* preloader() const;
    [[nodiscard]] SceneTransitioner* transitioner() const;
    // Platform Other: the archive through the facade's archive manager.
    void loadSceneArchive();
    void openWhenReady();
    void rearm();

    bool ownArchiveLoad_ = false;
    bool archiveLoading_ = false;
    bool archiveDone_ = false;
    bool coreDone_ = false;
    bool timedOut_ = false;
    bool openedByTester_ = false;  // a level tester took the way into the game
    bool sceneFailed_ = false;     // the first scene could not be loaded: a retry asks for it again
    double quietSince_ = 0.0;
    unsigned loadGeneration_ = 0;
};

}  // namespace core
