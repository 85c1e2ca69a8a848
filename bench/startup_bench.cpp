// The program's start, headless: from the entry scene "InitialScene" to "Gameplay" loaded and active
// (preloader, game core, the services' start-up chain, the first scene's archive with progress, the fade
// and the scene's build), and on to the scene's confirmation that it is ready, beside the services' start-up
// chain alone (the game core's initCore to its done callback), which any start must pay. Run interleaved:
//   build-bench/bench/startup_bench --benchmark_enable_random_interleaving=true --benchmark_repetitions=10
#include "EndGameCore.h"
#include "core/GCore.h"
#include "core/SceneTransitioner.h"
#include "engine/AppFolders.h"
#include "engine/Art.h"
#include "engine/ContentLibrary.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/GameObject.h"
#include "engine/HeadlessDriver.h"
#include "engine/SceneManager.h"
#include "engine/TypeRegistry.h"
#include "engine/Workers.h"
#include "run/GameTypes.h"
#include "services/assets/AssetBundleManager.h"
#include "services/bridge/NComm.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

namespace {

// A data folder of its own and the game's content, once per process.
class Setup {
public:
    Setup() {
        std::string made = (std::filesystem::temp_directory_path() / "quorvel-startup-XXXXXX").string();
        if (mkdtemp(made.data()) == nullptr) {
            std::abort();
        }
        folder = made;
        engine::files::setDataFolder(folder);
        game::registerGameTypes(engine::TypeRegistry::global());
        engine::AppFolders::setProjectData(std::filesystem::path(QUORVEL_ARCHIVES_DIR) / "Data");
        engine::AppFolders::setResources(std::filesystem::path(QUORVEL_ARCHIVES_DIR) / "Resources");
        engine::Art::setContentFolder(QUORVEL_CONTENT_DIR);
        engine::ContentLibrary::global().mountFolder(std::filesystem::path(QUORVEL_CONTENT_DIR) / "startup");
    }
    ~Setup() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::filesystem::path folder;
};

Setup& setup() {
    static Setup s;
    return s;
}

void stepUntil(engine::HeadlessDriver& driver, const std::function<bool()>& done) {
    while (!done()) {
        engine::workers::waitIdle();
        driver.step();
    }
}

void servicesStartUpChain(benchmark::State& state) {
    setup();
    for (auto _ : state) {
        engine::Engine engine;
        engine::HeadlessDriver driver{engine};
        core::GCore& core = core::GCore::get();
        core.setEditorTargetPlatform(std::string(QUORVEL_ARCHIVE_TARGET));
        bool done = false;
        core.initCore([&] { done = true; });
        stepUntil(driver, [&] { return done; });
        state.PauseTiming();
        bench::endGameCore(engine, driver);
        state.ResumeTiming();
    }
}
BENCHMARK(servicesStartUpChain)->Unit(benchmark::kMillisecond);

// The chain and then the first scene's archive, as the services load it on a device before their done
// callback (on the desktop the entry scene asks for it).
void servicesStartUpChainAndArchive(benchmark::State& state) {
    setup();
    for (auto _ : state) {
        engine::Engine engine;
        engine::HeadlessDriver driver{engine};
        core::GCore& core = core::GCore::get();
        core.setEditorTargetPlatform(std::string(QUORVEL_ARCHIVE_TARGET));
        bool done = false;
        core.initCore([&] { done = true; });
        stepUntil(driver, [&] { return done; });
        bool loaded = false;
        core.getAssetBundleManager().load("mainbundle", {"intro"}, {},
                                          [&loaded](const std::shared_ptr<engine::Archive>&,
                                                    const std::optional<std::string>&) { loaded = true; });
        stepUntil(driver, [&] { return loaded; });
        state.PauseTiming();
        bench::endGameCore(engine, driver);
        state.ResumeTiming();
    }
}
BENCHMARK(servicesStartUpChainAndArchive)->Unit(benchmark::kMillisecond);

// From the entry scene until `done` holds, a new engine and core each time.
template <class Done>
void entrySceneUntil(benchmark::State& state, const Done& done) {
    setup();
    for (auto _ : state) {
        engine::Engine engine;
        engine::HeadlessDriver driver{engine};
        engine::SceneManager scenes(engine, engine::ContentLibrary::global());
        core::GCore::get().setEditorTargetPlatform(std::string(QUORVEL_ARCHIVE_TARGET));
        scenes.loadScene("InitialScene");
        stepUntil(driver, [&] { return done(scenes); });
        state.PauseTiming();
        bench::endGameCore(engine, driver);
        state.ResumeTiming();
    }
}

void entrySceneToGameplay(benchmark::State& state) {
    entrySceneUntil(state, [](const engine::SceneManager& scenes) { return scenes.isLoaded("Gameplay"); });
}
BENCHMARK(entrySceneToGameplay)->Unit(benchmark::kMillisecond);

// Until the gameplay scene says it is ready: its run controller made the ship and the intro on top of it
// (a first launch) confirmed the scene to the transitioner.
void entrySceneToGameplayReady(benchmark::State& state) {
    entrySceneUntil(state, [](const engine::SceneManager& scenes) {
        const core::SceneTransitioner* move = core::SceneTransitioner::Instance();
        return scenes.isLoaded("Gameplay") && move != nullptr && move->readyConfirmations > 0;
    });
}
BENCHMARK(entrySceneToGameplayReady)->Unit(benchmark::kMillisecond);

}  // namespace
