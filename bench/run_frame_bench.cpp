// Cost of the run layer per frame: a campaign run in play (the ship dashing from position to position,
// segments completing, an orb and a score pick-up every frame) with the run controller, the router and its
// rules, the goal timeline and the time scale, against the game core on its local backend; with 0 and 50
// listeners on each of the events a frame fires. And one firing of the bus by itself.
#include "FrameWorld.h"
#include "level/SegmentBase.h"
#include "level/SegmentSpawner.h"
#include "run/EventsController.h"
#include "run/Player.h"

#include <benchmark/benchmark.h>

#include <deque>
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
        EnqueuePlayerDashPosition(
            std::make_shared<game::IdleDashPosition>(glm::vec3(0, y_ + 3.0f, 0), false, false, &segment));
        EnqueuePlayerDashPosition(
            std::make_shared<game::IdleDashPosition>(glm::vec3(0, y_ + 6.0f, 0), true, false, &segment));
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
            ship->Dash(false);  // the ship takes its next target and checks completed segments itself
        }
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

void runFrame(benchmark::State& state) {
    bench::FrameWorld world("run", 0, 0);
    world.runLayer();
    bench::FrameWorld::make<Course>("Course");
    game::GameController& run = world.run({core::SpacecraftData{.id = "ze01"}});
    bench::FrameWorld::make<Pilot>("Pilot");
    world.driver.step();
    run.StartGame();
    for (int i = 0; i < 60 && run.gameState() != game::GameState::Gameplay; ++i) {
        world.driver.step();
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
        world.driver.step();
    }
    state.counters["orbs/frame"] = benchmark::Counter(
        static_cast<double>(
            game::CollectablesController::Instance()->campaign().CurrentSessionOrbsCountWithoutMultiplier()) /
        static_cast<double>(state.iterations()));
    for (Listener& l : listeners) {
        EventsController::OnGameStateUpdated.remove(&l, &Listener::state);
        EventsController::OnPlayerDashStarted.remove(&l, &Listener::target);
        EventsController::OnPlayerDashPositionPassed.remove(&l, &Listener::passed);
        EventsController::OnPlayerDashEnded.remove(&l, &Listener::ended);
        EventsController::OnSegmentCompleted.remove(&l, &Listener::segment);
        EventsController::OnOrbsCollected.remove(&l, &Listener::orbs);
    }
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
