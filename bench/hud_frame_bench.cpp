// Cost of the heads-up display in a frame of a campaign run: the run layer in play (the ship dashing,
// segments completing, an orb every frame, so the orb total counts and pulses every frame) over the shaft's
// scenery, drawn headless into a 540 x 960 surface, with the HUD (the game's template on a scaled canvas,
// with the message overlay) and without it. "allocations/frame" counts the frame's heap allocations once
// warm; with still labels (no pick-ups), "layouts" and "rasterisations" per frame must be 0: a label whose
// text stays the same is neither laid out nor drawn into a texture again.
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

// An endless course of slow segments, two dash positions each; a completed segment goes.
class Course : public game::SegmentSpawner {
public:
    void onEnable() override { game::EventsController::OnSegmentCompleted.add(this, &Course::onCompleted); }
    void onDisable() override {
        game::EventsController::OnSegmentCompleted.remove(this, &Course::onCompleted);
    }
    void onCompleted(game::SegmentBase* completed, game::SegmentBase*) {
        if (completed != nullptr) {
            engine::GameObject::destroy(completed->gameObject());
        }
    }
    void SpawnSegment() override {
        auto& segment = engine::GameObject::create("Segment").addComponent<game::SegmentBase>();
        segment.SegmentGroup = &group_;
        addSegment(segment, y_ + 6.0f);
        EnqueuePlayerDashPosition(
            std::make_shared<game::IdleDashPosition>(glm::vec3(0, y_ + 3.0f, 0), false, false, &segment));
        EnqueuePlayerDashPosition(
            std::make_shared<game::IdleDashPosition>(glm::vec3(0, y_ + 6.0f, 0), true, false, &segment));
        y_ += 6.0f;
    }

private:
    game::SegmentGroup group_{game::SegmentGroupType::Slow};
    float y_ = game::GameController::INITIAL_PLAYER_POSITION;
};

// Dashes when idle and picks up an orb every frame (when told to).
class Pilot : public engine::Component {
public:
    bool collect = true;
    void update() override {
        game::Player* ship = game::Player::Instance();
        game::GameController* run = game::GameController::Instance();
        if (ship == nullptr || run == nullptr || run->gameState() != game::GameState::Gameplay) {
            return;
        }
        if (!ship->IsDashing()) {
            ship->Dash(false);
        }
        if (collect) {
            game::CollectablesController::Instance()->CollectOrb();
        }
    }
};

template <class T>
T& make(const std::string& name) {
    return engine::GameObject::create(name).addComponent<T>();
}

enum Variant { NoHud = 0, HudCounting = 1, HudStill = 2 };

void hudFrame(benchmark::State& state) {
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
        std::filesystem::temp_directory_path() / ("quorvel_hud_bench_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    engine::files::setDataFolder(folder);
    {
        engine::Engine engine;
        engine::HeadlessDriver driver(engine);
        engine::OffscreenTarget& target = driver.enableDrawing(kWidth, kHeight);
        services::NComm::setInstance(std::make_unique<services::Other>());
        core::GCore& gcore = core::GCore::get();
        bool started = false;
        gcore.initCore([&] { started = true; });
        for (int i = 0; i < 600 && !started; ++i) {
            engine::workers::waitIdle();
            driver.step();
        }
        engine::ContentLibrary& library = engine::ContentLibrary::global();
        auto& camera = make<engine::Camera>("Main Camera");
        camera.setOrthographicSize(8.8f);
        library.loadTemplate("scenery/background")->instantiate(&camera.transform());
        make<game::TimeScaleController>("TimeScale");
        make<game::GoalTimelineController>("Goals");
        make<game::CollectablesController>("Collectables");
        make<game::LevelController>("Level");
        make<Course>("Course");
        game::UIGameplayScreen* hud = nullptr;
        engine::Canvas* canvas = nullptr;
        if (variant != NoHud) {
            engine::GameObject& screens = engine::GameObject::create("Screens");
            screens.setActive(false);
            screens.addComponent<engine::RectTransform>();
            canvas = &screens.addComponent<engine::Canvas>();
            screens.addComponent<engine::CanvasScaler>().referenceResolution = {1080, 1920};
            auto& manager = screens.addComponent<game::UIScreenManager>();
            library.loadTemplate("ui/messages")->instantiate(&screens.transform());
            engine::GameObject& display = library.loadTemplate("ui/hud")->instantiate(&screens.transform());
            hud = display.getComponent<game::UIGameplayScreen>();
            manager.Screens.GameplayScreen = hud;
            screens.setActive(true);
            display.setActive(false);
        }
        engine::GameObject& runObject = engine::GameObject::create("Run");
        runObject.setActive(false);
        auto& run = runObject.addComponent<game::GameController>();
        run.spacecraftsData.push_back(core::SpacecraftData{.id = "ze01"});
        runObject.setActive(true);
        auto& pilot = make<Pilot>("Pilot");
        pilot.collect = variant != HudStill;
        driver.step(4);
        if (hud != nullptr) {
            game::UIScreenManager::Instance()->OpenScreen(hud, false, false);
        }
        run.StartGame();
        for (int i = 0; i < 60 && run.gameState() != game::GameState::Gameplay; ++i) {
            driver.step();
        }
        if (variant == HudStill) {
            game::CollectablesController::Instance()->CollectOrb();  // the orb total shows, then stays
        }
        // Warm: the pools, the text cache and every tween of the groups coming in.
        driver.step(240);
        const std::int64_t before = allocations.load();
        const std::uint64_t layoutsBefore = canvas != nullptr ? canvas->layoutCount() : 0;
        const std::uint64_t rasterisedBefore = target.graphics().texts().misses();
        for (auto _ : state) {
            driver.step();
        }
        const auto perFrame = [&state](double total) {
            return benchmark::Counter(total / static_cast<double>(state.iterations()));
        };
        state.counters["allocations/frame"] = perFrame(static_cast<double>(allocations.load() - before));
        state.counters["rasterisations"] =
            perFrame(static_cast<double>(target.graphics().texts().misses() - rasterisedBefore));
        if (canvas != nullptr) {
            state.counters["layouts"] = perFrame(static_cast<double>(canvas->layoutCount() - layoutsBefore));
        }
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
BENCHMARK(hudFrame)
    ->ArgName("hud")
    ->Arg(NoHud)
    ->Arg(HudCounting)
    ->Arg(HudStill)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
