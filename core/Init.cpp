/*
 * Runs the start-up until two conditions hold: the core's start-up is done and the first archive
 * is in. The done callback and, where Init loads the archive itself, the load's completion each
 * set their flag and call openWhenReady, so whichever comes last opens the scene. Progress resets
 * a timer that update watches. A time-out or an error brings up the error view, and its retry
 * button picks the step to repeat from the flags.
 */
#include "core/Init.h"

#include "core/GCore.h"
#include "core/PreloaderView.h"
#include "core/SceneFlow.h"
#include "core/SceneTransitioner.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/TypeRegistry.h"
#include "services/assets/AssetBundleManager.h"

#include <stdexcept>

namespace core {

void Init::registerType(engine::TypeRegistry& types) {
    types.component<Init>("Init")
        .field("preloadUI", &Init::preloadUI)
        .field("sceneTransitioner", &Init::sceneTransitioner);
}

PreloaderView* Init::preloader() const {
    engine::GameObject* object = preloadUI.get();
    return object != nullptr ? object->getComponent<PreloaderView>() : nullptr;
}

SceneTransitioner* Init::transitioner() const {
    // The field goes first; without a transitioner on it the registered instance is taken.
    if (engine::GameObject* object = sceneTransitioner.get()) {
        if (auto* own = object->getComponent<SceneTransitioner>()) {
            return own;
        }
    }
    return SceneTransitioner::Instance();
}

void Init::start() {
    if (PreloaderView* view = preloader()) {
        view->onRetryPressed = [this] { OnRetryButtonPressed(); };
        view->Show();
    }
    GCore& core = GCore::get();
    rearm();
    core.initCore(
        [this] { onStartUpDone(); }, [this] { return std::optional(sceneLoader()); },
        [this](int progress, const std::optional<std::string>& error) { onProgress(progress, error); });
    // The device settings of the start; the desktop window applies the screen's sleep time-out only.
    engine::Screen::setSleepTimeout(engine::Screen::NEVER_SLEEP);
    // Without native services the archive is loaded here once start-up is done (the request reads the
    // progress storage); elsewhere the services load it before their done callback.
    ownArchiveLoad_ = core.getPlatform() == services::NComm::Platform::Other;
    // Where the services load the archive it counts as in from here on, and the done callback
    // alone decides when to open the scene.
    archiveDone_ = !ownArchiveLoad_;
}

services::InitialSceneLoader Init::sceneLoader() const {
    std::optional<std::vector<std::string>> skip;
    if (GCore::get().hasWatchedIntro()) {
        skip = std::vector<std::string>{INTRO_ARCHIVE};
    }
    return services::InitialSceneLoader(FIRST_SCENE_ARCHIVE, getDefaultBundleVariant(), std::move(skip));
}

std::optional<std::string> Init::getDefaultBundleVariant() const {
    const GCore& core = GCore::get();
    if (core.getPlatform() == services::NComm::Platform::Android && core.isPlatformTV()) {
        return isTVnVIDIAShield(core.getConnectedDisplayInfo()) ? "v4k" : "v2k";
    }
    return std::nullopt;
}

bool Init::isTVnVIDIAShield(const std::optional<services::ConnectedDisplayInfo>& info) {
    // The manufacturer must match exactly and the model need only contain the word, both
    // case-sensitive: "Nvidia" fails. Missing display data answers false, which lets
    // InitEnvironment dereference the data after this check.
    return info && info->manufacturer == "NVIDIA" && info->model.find("SHIELD") != std::string::npos;
}

void Init::loadSceneArchive() {
    const services::InitialSceneLoader request = sceneLoader();
    GCore& core = GCore::get();
    services::AssetBundleManager& archives = core.getAssetBundleManager();
    archives.setDefaults(request.variant, request.lang, request.country);
    archiveLoading_ = true;
    // Each load carries its own number, and an answer whose number is no longer current is
    // dropped. The first load gets 1, a time-out raises the counter to 2 and the retry's load gets
    // 3, so a late answer of load 1 can neither move the progress nor open the scene.
    const unsigned generation = ++loadGeneration_;
    // The callbacks can arrive after this component is gone, so they hold it weakly.
    const engine::WeakComponent<Init> self(*this);
    archives.load(
        request.assetBundle, request.ignoreDependencyBundles.value_or(std::vector<std::string>{}),
        [self, generation](int percent) {
            if (Init* init = self.get(); init != nullptr && generation == init->loadGeneration_) {
                init->onProgress(percent, std::nullopt);
            }
        },
        [self, generation](const std::shared_ptr<engine::Archive>& archive,
                           const std::optional<std::string>& error) {
            Init* init = self.get();
            if (init == nullptr || generation != init->loadGeneration_) {
                return;  // a retry started a newer load
            }
            // Cleared on failure too: OnRetryButtonPressed starts no new load while this is set.
            init->archiveLoading_ = false;
            if (error || !archive) {
                init->onProgress(-1, error.value_or("The game's data could not be loaded."));
                return;
            }
            init->archiveDone_ = true;
            engine::Log::info("first scene's archive loaded");
            init->onProgress(100, std::nullopt);
            init->openWhenReady();
        });
}

void Init::onProgress(int progress, const std::optional<std::string>& error) {
    // Errors and a progress of 0 restart the time-out as well, although a 0 is not passed to the
    // view.
    rearm();
    PreloaderView* view = preloader();
    if (error) {
        engine::Log::warning("first scene's archive: {}", *error);
        if (view != nullptr) {
            view->OnErrorMessage(*error);
        }
        return;
    }
    if (progress > 0 && view != nullptr) {
        view->OnNewProgress(progress);
    }
}

void Init::OnRetryButtonPressed() {
    PreloaderView* view = preloader();
    if (view == nullptr || !view->OnRetry()) {
        return;
    }
    rearm();
    // Both start-up conditions were met before the scene failed, so the opening alone is repeated.
    if (sceneFailed_) {
        sceneFailed_ = false;
        OpenGameplaySceneAsync();
        return;
    }
    const bool afterTimeout = timedOut_;
    timedOut_ = false;
    if (ownArchiveLoad_) {
        if (coreDone_ && !archiveDone_ && !archiveLoading_) {
            loadSceneArchive();
        }
        return;  // else the services are still starting: wait for them again
    }
    // With the archive in there is nothing to load again; the cleared flag and the restarted timer
    // give the services another full time-out.
    if (afterTimeout && archiveDone_) {
        return;
    }
    try {
        GCore::get().startInitialSceneLoad();
    } catch (const std::exception& e) {
        // A failed request is not the end: while start-up is not done, update still runs the
        // time-out and shows the error view again.
        engine::Log::warning("retry of the first scene's archive: {}", e.what());
    }
}

void Init::rearm() {
    quietSince_ = engine::Time::realtimeSinceStartup();
}

void Init::update() {
    if (hasInitializedTransition || timedOut_) {
        return;
    }
    // Nothing is left to wait for. This also keeps the time-out quiet after a failed scene
    // opening, which sets hasInitializedTransition back to false.
    if (coreDone_ && archiveDone_) {
        return;
    }
    // With the last progress at 12 s, the first frame at 42 s or later times out. timedOut_ then
    // stops further reports until a retry clears it.
    if (engine::Time::realtimeSinceStartup() - quietSince_ < START_UP_TIMEOUT) {
        return;
    }
    timedOut_ = true;
    engine::Log::warning("start-up: no progress for {} s (start-up done {}, archive {})", START_UP_TIMEOUT,
                         coreDone_, archiveDone_);
    if (ownArchiveLoad_ && archiveLoading_) {
        ++loadGeneration_;  // the stalled load's late answers are dropped
        // Without this the retry would take the stalled load for a running one and start none.
        archiveLoading_ = false;
    }
    if (PreloaderView* view = preloader()) {
        view->OnErrorMessage(TIMEOUT_MESSAGE);
    }
}

void Init::onStartUpDone() {
    // A repeated done callback must not set up the environment or start the load twice.
    if (coreDone_) {
        return;
    }
    coreDone_ = true;
    engine::Log::info("start-up done");
    rearm();
    InitEnvironment();
    if (ownArchiveLoad_ && !archiveDone_ && !archiveLoading_) {
        loadSceneArchive();
    }
    openWhenReady();
}

void Init::ApplyQualityTag(const std::optional<std::string>& tag) {
    QualityData quality;
    try {
        // When the constructor throws, the assignment is not reached and quality keeps its default
        // values.
        quality = QualityData(tag);
    } catch (const std::exception& e) {
        // The tag comes with the archives: a damaged one costs the device its settings, not the start.
        engine::Log::warning("{}; 60 frames per second without anti-aliasing are used", e.what());
    }
    engine::Time::setTargetFrameRate(quality.FPS);
    engine::Screen::setAntiAliasing(quality.antiAliasing);
}

void Init::InitEnvironment() {
    ApplyQualityTag(GCore::get().getAssetBundleManager().getQualityTag());
    if (SceneFlow::hooks().initializeInput) {
        SceneFlow::hooks().initializeInput();
    }
    const GCore& core = GCore::get();
    if (!core.isPlatformTV()) {
        return;
    }
    const std::optional<services::ConnectedDisplayInfo>& display = core.getConnectedDisplayInfo();
    if (!isTVnVIDIAShield(display)) {
        return;
    }
    // Both sides must be larger: a 3840x2160 display enlarges a 1920x1080 screen, a 3840x1080 one
    // does not. The frame rate set here replaces the one from the quality tag, so this has to
    // follow ApplyQualityTag.
    if (display->width > engine::Screen::width() && display->height > engine::Screen::height()) {
        engine::Screen::setSize(display->width, display->height);
        engine::Time::setTargetFrameRate(60);
    }
}

void Init::openWhenReady() {
    if (!coreDone_ || !archiveDone_ || openedByTester_) {
        return;
    }
    // A level tester opens the gameplay scene itself, without the transitioner.
    if (SceneFlow::hooks().openLevelTester && SceneFlow::hooks().openLevelTester()) {
        // Remembered so that a later call neither asks the tester again nor opens the scene over
        // it.
        openedByTester_ = true;
        return;
    }
    OpenGameplaySceneAsync();
}

void Init::OpenGameplaySceneAsync() {
    if (hasInitializedTransition) {
        return;
    }
    SceneTransitioner* move = transitioner();
    if (move == nullptr) {
        engine::Log::error("no scene transitioner in the entry scene: {} cannot be opened", FIRST_SCENE);
        return;
    }
    // Set before the load begins: it blocks a second opening and ends the time-out watch. The
    // failure handler takes it back, otherwise the retry would return at the check above.
    hasInitializedTransition = true;
    move->onSceneLoadFailed = [this](const std::string& scene, const std::string& reason) {
        engine::Log::error("the first scene {} cannot be opened: {}", scene, reason);
        hasInitializedTransition = false;
        sceneFailed_ = true;
        if (PreloaderView* view = preloader()) {
            view->OnErrorMessage(SCENE_ERROR_MESSAGE);
        }
    };
    // Requested before the load, so that the transitioner waits for the new scene's
    // ConfirmSceneReady; IntroController gives it in onEnable.
    move->WaitForSceneReadyConfirmation();
    move->LoadScene(FIRST_SCENE, GCore::get().hasWatchedIntro(), false, SceneTransitioner::FADEOUT_FAST);
}

}  // namespace core
