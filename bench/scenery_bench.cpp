// The scenery's cost per frame, headless into a 540 x 960 software surface: the content's background
// ("scenery/background" at its density: gradient, two side columns of tiles, the drifting elements, grid
// band, two star layers of 165 stars with twinkles, the run's camera climbing after a ship and every
// scrolling piece following it) next to the same frame with an empty view (camera only), so the
// difference is what the scenery adds to a frame (most of it the software rasteriser filling the
// full-screen gradient and band), and the scenery's own work with drawing off. A palette fade runs through
// the scenery frames. The whole frame in a real window is timed by `draw_shaft --time-frames N`.
#include "engine/Camera.h"
#include "engine/ContentLibrary.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/HeadlessDriver.h"
#include "engine/TypeRegistry.h"
#include "run/GameTypes.h"
#include "tools/showcase/ShaftScene.h"
#include "world/Background.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

void registerOnce() {
    static const bool done = [] {
        game::registerGameTypes(engine::TypeRegistry::global());
        return true;
    }();
    (void)done;
}

void BM_EmptyFrame(benchmark::State& state) {
    engine::Engine engine;
    engine::HeadlessDriver driver(engine);
    driver.enableDrawing(kWidth, kHeight);
    engine::GameObject::create("Camera").addComponent<engine::Camera>().setOrthographicSize(8.0f);
    driver.step(10);
    for (auto _ : state) {
        driver.step();
    }
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

void BM_SceneryFrame(benchmark::State& state) {
    registerOnce();
    engine::Engine engine;
    engine::HeadlessDriver driver(engine);
    driver.enableDrawing(kWidth, kHeight);
    engine::ContentLibrary library(engine::TypeRegistry::global());
    library.mountFolder(std::filesystem::path(QUORVEL_CONTENT_DIR) / "archives" / "prefabs");
    const showcase::ShaftScene scene = showcase::buildShaftScene(library, state.range(0) != 0);
    driver.step(10);
    int frame = 0;
    for (auto _ : state) {
        if (++frame % 120 == 0) {
            scene.background->UpdateToNextCampaignColorSet();
        }
        driver.step();
    }
}
BENCHMARK(BM_SceneryFrame)->Arg(0)->Arg(1)->ArgName("withWall")->Unit(benchmark::kMicrosecond);

// The scenery's own work per frame without drawing: palette fades, star twinkles and wrap, the band's
// scroll, the flashes' routines.
void BM_SceneryUpdate(benchmark::State& state) {
    registerOnce();
    engine::Engine engine;
    engine::HeadlessDriver driver(engine);
    engine::ContentLibrary library(engine::TypeRegistry::global());
    library.mountFolder(std::filesystem::path(QUORVEL_CONTENT_DIR) / "archives" / "prefabs");
    const showcase::ShaftScene scene = showcase::buildShaftScene(library, false);
    driver.step(10);
    int frame = 0;
    for (auto _ : state) {
        if (++frame % 120 == 0) {
            scene.background->UpdateToNextCampaignColorSet();
        }
        driver.step();
    }
}
BENCHMARK(BM_SceneryUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
