// Cost of the run layer per frame: a campaign run in play (the ship dashing from position to position,
// segments completing, an orb and a score pick-up every frame) with the run controller, the router and its
// rules, the goal timeline and the time scale, against the game core on its local backend; with 0 and 50
// listeners on each of the events a frame fires. And one firing of the bus by itself.
#include "core/GCore.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/GameObject.h"
#include "engine/HeadlessDriver.h"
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

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// An endless course of slow and special segments, two dash positions each; a completed segment goes, so
// the scene stays the same size however long the run.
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
        const auto type =
            (spawned_++ % 3 == 2) ? game::SegmentGroupType::Special : game::SegmentGroupType::Slow;
        groups_.push_back(std::make_unique<game::SegmentGroup>(game::SegmentGroup{type}));
        auto& segment = engine::GameObject::create("Segment").addComponent<game::SegmentBase>();
        segment.SegmentGroup = groups_.back().get();
        addSegment(segment, y_ + 6.0f);
        EnqueuePlayerDashPosition(std::make_shared<game::DashPositionBase>(glm::vec3(0, y_ + 3.0f, 0), false,
                                                                           false, &segment, nullptr));
        EnqueuePlayerDashPosition(std::make_shared<game::DashPositionBase>(glm::vec3(0, y_ + 6.0f, 0), true,
                                                                           false, &segment, nullptr));
        y_ += 6.0f;
    }

private:
    std::vector<std::unique_ptr<game::SegmentGroup>> groups_;
    float y_ = game::GameController::INITIAL_PLAYER_POSITION;
    int spawned_ = 0;
};

// Plays the run each frame: dashes when idle, completes segments, picks up an orb.
class Pilot : public engine::Component {
public:
    void update() override {
        game::Player* ship = game::Player::Instance();
        game::GameController* run = game::GameController::Instance();
        if (ship == nullptr || run == nullptr || run->gameState() != game::GameState::Gameplay) {
            return;
        }
        if (!ship->IsDashing()) {
            game::SegmentSpawner::Instance()->CacheNextDashPosition();
            ship->Dash(false);
        }
        game::SegmentSpawner::Instance()->CheckForCompletedSegments(ship->transform().position().y);
        game::CollectablesController::Instance()->CollectOrb();
        game::CollectablesController::Instance()->CollectArcadeScoreChainDash();
    }
};

struct Listener {
    void state(game::GameState, game::GameState) { ++heard; }
    void target(game::DashPositionBase*) { ++heard; }
    void passed(game::DashPositionBase*, game::DashPositionBase*) { ++heard; }
    void segment(game::SegmentBase*, game::SegmentBase*) { ++heard; }
    void orbs(int) { ++heard; }
    void ended() { ++heard; }
    long heard = 0;
};

template <class T>
T& make(const std::string& name) {
    return engine::GameObject::create(name).addComponent<T>();
}

void runFrame(benchmark::State& state) {
    static const bool registered = [] {
        game::registerGameTypes(engine::TypeRegistry::global());
        return true;
    }();
    (void)registered;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("quorvel_run_bench_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    engine::files::setDataFolder(folder);
    {
        engine::Engine engine;
        engine::HeadlessDriver driver(engine);
        services::NComm::setInstance(std::make_unique<services::Other>());
        core::GCore& gcore = core::GCore::get();
        bool started = false;
        gcore.initCore([&] { started = true; });
        for (int i = 0; i < 600 && !started; ++i) {
            engine::workers::waitIdle();
            driver.step();
        }
        make<game::TimeScaleController>("TimeScale");
        make<game::GoalTimelineController>("Goals");
        make<game::CollectablesController>("Collectables");
        make<game::LevelController>("Level");
        make<Course>("Course");
        engine::GameObject& runObject = engine::GameObject::create("Run");
        runObject.setActive(false);
        auto& run = runObject.addComponent<game::GameController>();
        run.spacecraftsData.push_back(core::SpacecraftData{.id = "ze01"});
        runObject.setActive(true);
        make<Pilot>("Pilot");
        driver.step();
        run.StartGame();
        for (int i = 0; i < 60 && run.gameState() != game::GameState::Gameplay; ++i) {
            driver.step();
        }

        std::vector<Listener> listeners(static_cast<std::size_t>(state.range(0)));
        using game::EventsController;
        for (Listener& l : listeners) {
            EventsController::OnGameStateUpdated.add(&l, &Listener::state);
            EventsController::OnPlayerDashStarted.add(&l, &Listener::target);
            EventsController::OnPlayerDashPositionPassed.add(&l, &Listener::passed);
            EventsController::OnPlayerDashEnded.add(&l, &Listener::ended);
            EventsController::OnSegmentCompleted.add(&l, &Listener::segment);
            EventsController::OnOrbsCollected.add(&l, &Listener::orbs);
        }
        for (auto _ : state) {
            driver.step();
        }
        state.counters["orbs/frame"] =
            benchmark::Counter(static_cast<double>(game::CollectablesController::Instance()
                                                       ->campaign()
                                                       .CurrentSessionOrbsCountWithoutMultiplier()) /
                               static_cast<double>(state.iterations()));
        for (Listener& l : listeners) {
            EventsController::OnGameStateUpdated.remove(&l, &Listener::state);
            EventsController::OnPlayerDashStarted.remove(&l, &Listener::target);
            EventsController::OnPlayerDashPositionPassed.remove(&l, &Listener::passed);
            EventsController::OnPlayerDashEnded.remove(&l, &Listener::ended);
            EventsController::OnSegmentCompleted.remove(&l, &Listener::segment);
            EventsController::OnOrbsCollected.remove(&l, &Listener::orbs);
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
BENCHMARK(runFrame)->Arg(0)->Arg(50)->Unit(benchmark::kMicrosecond);

void busFiring(benchmark::State& state) {
    std::vector<Listener> listeners(static_cast<std::size_t>(state.range(0)));
    game::Event<int> event;
    for (Listener& l : listeners) {
        event.add(&l, &Listener::orbs);
    }
    int total = 0;
    for (auto _ : state) {
        event.fire(++total);
    }
    benchmark::DoNotOptimize(listeners.front().heard);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(busFiring)->Arg(1)->Arg(50);

}  // namespace
