// Cost of a frame with the game-over hub over the heads-up display and the shaft's scenery, drawn headless
// into a 540 x 960 surface (game logic and drawing): the hub standing, the hub opening again and again (its
// enter animation: every frame of it is measured), and the mode tabs switching the panels every 40 frames
// (line, colours and the panels' staggered show and hide). "allocations/frame" counts the heap allocations
// per frame once warm (every kind of frame has been played a few times first).
#include "core/GCore.h"
#include "engine/Art.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/CanvasScaler.h"
#include "engine/ContentLibrary.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/GameObject.h"
#include "engine/Graphics.h"
#include "engine/HeadlessDriver.h"
#include "engine/OffscreenTarget.h"
#include "engine/RectTransform.h"
#include "engine/Template.h"
#include "engine/TextCache.h"
#include "engine/TypeRegistry.h"
#include "engine/Workers.h"
#include "level/LevelController.h"
#include "level/SegmentBase.h"
#include "level/SegmentSpawner.h"
#include "run/CollectablesController.h"
#include "run/EventsController.h"
#include "run/GameController.h"
#include "run/GameTypes.h"
#include "run/GoalTimelineController.h"
#include "run/Player.h"
#include "run/TimeScaleController.h"
#include "services/bridge/NComm.h"
#include "services/bridge/Other.h"
#include "ui/HubScreenTypes.h"
#include "ui/UIGameOverScreen.h"
#include "ui/UIGameplayScreen.h"
#include "ui/UIScreenManager.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

// Every allocation of the program is counted (as in the engine's frame benchmark). g++ takes the replaced
// operators' malloc and free for a mismatch with new and delete.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<std::int64_t> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return ::operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;
constexpr int kCycle = 40;  // frames per opening or per tab switch

enum Variant { Standing = 0, Opening = 1, Switching = 2 };

void hubFrame(benchmark::State& state) {
    static const bool registered = [] {
        game::registerGameTypes(engine::TypeRegistry::global());
        engine::ContentLibrary::global().mountFolder(std::filesystem::path(QUORVEL_CONTENT_DIR) / "archives" /
                                                     "prefabs");
        engine::Art::setContentFolder(QUORVEL_CONTENT_DIR);
        return true;
    }();
    (void)registered;
    const auto variant = static_cast<Variant>(state.range(0));
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("quorvel_hub_bench_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    engine::files::setDataFolder(folder);
    {
        engine::Engine engine;
        engine::HeadlessDriver driver(engine);
        driver.enableDrawing(kWidth, kHeight);
        services::NComm::setInstance(std::make_unique<services::Other>());
        core::GCore& gcore = core::GCore::get();
        bool started = false;
        gcore.initCore([&] { started = true; });
        for (int i = 0; i < 600 && !started; ++i) {
            engine::workers::waitIdle();
            driver.step();
        }
        gcore.setHasCompletedTutorial();
        gcore.addOrbs(3500, true);  // every tab and panel open
        engine::ContentLibrary& library = engine::ContentLibrary::global();
        auto& camera = engine::GameObject::create("Main Camera").addComponent<engine::Camera>();
        camera.setOrthographicSize(8.8f);
        library.loadTemplate("scenery/background")->instantiate(&camera.transform());
        engine::GameObject::create("TimeScale").addComponent<game::TimeScaleController>();
        engine::GameObject::create("Goals").addComponent<game::GoalTimelineController>();
        engine::GameObject::create("Collectables").addComponent<game::CollectablesController>();
        engine::GameObject::create("Level").addComponent<game::LevelController>();
        engine::GameObject::create("Spawner").addComponent<game::SegmentSpawner>();
        engine::GameObject& screens = engine::GameObject::create("Screens");
        screens.setActive(false);
        screens.addComponent<engine::RectTransform>();
        screens.addComponent<engine::Canvas>();
        screens.addComponent<engine::CanvasScaler>().referenceResolution = {1080, 1920};
        auto& manager = screens.addComponent<game::UIScreenManager>();
        engine::GameObject& display = library.loadTemplate("ui/hud")->instantiate(&screens.transform());
        engine::GameObject& hubObject =
            library.loadTemplate("ui/gameover_screen")->instantiate(&screens.transform());
        auto* hud = display.getComponent<game::UIGameplayScreen>();
        auto* hub = hubObject.getComponent<game::UIGameOverScreen>();
        manager.Screens.GameplayScreen = hud;
        manager.Screens.GameOverScreen = hub;
        screens.setActive(true);
        display.setActive(false);
        hubObject.setActive(false);
        engine::GameObject& runObject = engine::GameObject::create("Run");
        runObject.setActive(false);
        auto& run = runObject.addComponent<game::GameController>();
        run.spacecraftsData.push_back(core::SpacecraftData{.id = "ze01"});
        runObject.setActive(true);
        driver.step(4);
        manager.OpenScreen(hud, false, false);
        manager.OpenScreen(hub, {}, true);
        driver.step(120);
        const game::GameMode modes[] = {game::GameMode::Arcade, game::GameMode::Challenge,
                                        game::GameMode::Campaign};
        long frame = 0;
        const auto play = [&] {
            if (variant == Opening && frame % kCycle == 0) {
                manager.CloseScreen(hub, false);
                manager.OpenScreen(hub, {}, true);
            } else if (variant == Switching && frame % kCycle == 0) {
                hub->SwitchToMode(modes[(frame / kCycle) % 3], true);
            }
            ++frame;
            driver.step();
        };
        // Warm: every kind of frame a few times (pools, text cache, tweens).
        for (int i = 0; i < kCycle * 9; ++i) {
            play();
        }
        const std::int64_t before = allocations.load();
        for (auto _ : state) {
            play();
        }
        state.counters["allocations/frame"] = benchmark::Counter(
            static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations()));
        for (engine::GameObject* object : std::vector<engine::GameObject*>(engine.objects())) {
            engine::GameObject::destroy(*object);
        }
        driver.step();
        core::GCore::destroyInstance();
        engine::workers::waitIdle();
        services::NComm::destroyInstance();
    }
    engine::files::setDataFolder({});
    std::filesystem::remove_all(folder);
}
BENCHMARK(hubFrame)
    ->ArgName("hub")
    ->Arg(Standing)
    ->Arg(Opening)
    ->Arg(Switching)
    ->Iterations(kCycle * 30)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
