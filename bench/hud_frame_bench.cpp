// Cost of the heads-up display in a frame of a campaign run: the run layer in play (the ship dashing,
// segments completing, an orb every frame, so the orb total counts and pulses every frame) over the shaft's
// scenery, drawn headless into a 540 x 960 surface, with the HUD (the game's template on a scaled canvas,
// with the message overlay) and without it. "allocations/frame" counts the frame's heap allocations once
// warm; with still labels (no pick-ups), "layouts" and "rasterisations" per frame must be 0: a label whose
// text stays the same is neither laid out nor drawn into a texture again.
#include "FrameWorld.h"
#include "engine/Graphics.h"
#include "engine/TextCache.h"
#include "level/SegmentBase.h"
#include "level/SegmentSpawner.h"
#include "run/EventsController.h"
#include "run/Player.h"
#include "ui/UIGameplayScreen.h"

#include <benchmark/benchmark.h>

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

enum Variant { NoHud = 0, HudCounting = 1, HudStill = 2 };

void hudFrame(benchmark::State& state) {
    const auto variant = static_cast<Variant>(state.range(0));
    bench::FrameWorld world("hud", kWidth, kHeight);
    engine::OffscreenTarget& target = *world.target;
    world.scenery();
    world.runLayer();
    bench::FrameWorld::make<Course>("Course");
    game::UIGameplayScreen* hud = nullptr;
    if (variant != NoHud) {
        world.screens();
        world.underScreens("ui/messages");
        engine::GameObject& display = world.underScreens("ui/hud");
        hud = display.getComponent<game::UIGameplayScreen>();
        world.manager->Screens.GameplayScreen = hud;
        world.activate();
        display.setActive(false);
    }
    game::GameController& run = world.run({core::SpacecraftData{.id = "ze01"}});
    auto& pilot = bench::FrameWorld::make<Pilot>("Pilot");
    pilot.collect = variant != HudStill;
    world.driver.step(4);
    if (hud != nullptr) {
        world.manager->OpenScreen(hud, false, false);
    }
    run.StartGame();
    for (int i = 0; i < 60 && run.gameState() != game::GameState::Gameplay; ++i) {
        world.driver.step();
    }
    if (variant == HudStill) {
        game::CollectablesController::Instance()->CollectOrb();  // the orb total shows, then stays
    }
    // Warm: the pools, the text cache and every tween of the groups coming in.
    world.driver.step(240);
    const engine::Canvas* canvas = world.canvas;
    const std::int64_t before = bench::allocations();
    const std::uint64_t layoutsBefore = canvas != nullptr ? canvas->layoutCount() : 0;
    const std::uint64_t rasterisedBefore = target.graphics().texts().misses();
    for (auto _ : state) {
        world.driver.step();
    }
    const auto perFrame = [&state](double total) {
        return benchmark::Counter(total / static_cast<double>(state.iterations()));
    };
    state.counters["allocations/frame"] = perFrame(static_cast<double>(bench::allocations() - before));
    state.counters["rasterisations"] =
        perFrame(static_cast<double>(target.graphics().texts().misses() - rasterisedBefore));
    if (canvas != nullptr) {
        state.counters["layouts"] = perFrame(static_cast<double>(canvas->layoutCount() - layoutsBefore));
    }
}
BENCHMARK(hudFrame)
    ->ArgName("hud")
    ->Arg(NoHud)
    ->Arg(HudCounting)
    ->Arg(HudStill)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
