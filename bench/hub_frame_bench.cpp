// Cost of a frame with the game-over hub over the heads-up display and the shaft's scenery, drawn headless
// into a 540 x 960 surface (game logic and drawing): the hub standing, the hub opening again and again (its
// enter animation: every frame of it is measured), and the mode tabs switching the panels every 40 frames
// (line, colours and the panels' staggered show and hide). "allocations/frame" counts the heap allocations
// per frame once warm (every kind of frame has been played a few times first).
#include "FrameWorld.h"
#include "level/SegmentSpawner.h"
#include "ui/HubScreenTypes.h"
#include "ui/UIGameOverScreen.h"
#include "ui/UIGameplayScreen.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;
constexpr int kCycle = 40;  // frames per opening or per tab switch

enum Variant { Standing = 0, Opening = 1, Switching = 2 };

void hubFrame(benchmark::State& state) {
    const auto variant = static_cast<Variant>(state.range(0));
    bench::FrameWorld world("hub", kWidth, kHeight);
    core::GCore& gcore = core::GCore::get();
    gcore.setHasCompletedTutorial();
    gcore.addOrbs(3500, true);  // every tab and panel open
    world.scenery();
    world.runLayer();
    bench::FrameWorld::make<game::SegmentSpawner>("Spawner");
    game::UIScreenManager& manager = world.screens();
    engine::GameObject& display = world.underScreens("ui/hud");
    engine::GameObject& hubObject = world.underScreens("ui/gameover_screen");
    auto* hud = display.getComponent<game::UIGameplayScreen>();
    auto* hub = hubObject.getComponent<game::UIGameOverScreen>();
    manager.Screens.GameplayScreen = hud;
    manager.Screens.GameOverScreen = hub;
    world.activate();
    display.setActive(false);
    hubObject.setActive(false);
    world.run({core::SpacecraftData{.id = "ze01"}});
    world.driver.step(4);
    manager.OpenScreen(hud, false, false);
    manager.OpenScreen(hub, {}, true);
    world.driver.step(120);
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
        world.driver.step();
    };
    // Warm: every kind of frame a few times (pools, text cache, tweens).
    for (int i = 0; i < kCycle * 9; ++i) {
        play();
    }
    const std::int64_t before = bench::allocations();
    for (auto _ : state) {
        play();
    }
    state.counters["allocations/frame"] = benchmark::Counter(
        static_cast<double>(bench::allocations() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(hubFrame)
    ->ArgName("hub")
    ->Arg(Standing)
    ->Arg(Opening)
    ->Arg(Switching)
    ->Iterations(kCycle * 30)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
