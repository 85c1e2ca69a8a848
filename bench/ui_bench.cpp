// A screen of 200 widgets (100 images, 100 labels) in a canvas with a scaler, laid out by anchors and
// layout groups, drawn headless into a 1080 x 1920 surface, next to the same images and labels drawn as
// plain sprites and world labels at the same places without any layout. The "layouts" counter is the
// number of layouts per frame of the unchanged screen (must be 0).
#include "engine/Art.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/CanvasImage.h"
#include "engine/CanvasScaler.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/HeadlessDriver.h"
#include "engine/Label.h"
#include "engine/LayoutGroup.h"
#include "engine/OffscreenTarget.h"
#include "engine/RectTransform.h"
#include "engine/SpriteRenderer.h"
#include "engine/Transform.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Times one frame step of the same grid of 20 by 5 cells built in two ways, so that the two
// results can be compared. Both benchmarks create a Scene, fill it with cells, run three steps
// outside the timed loop and then time single steps. The constants below feed both: the first
// benchmark hands them to anchors and layout groups, the second turns them into positions through
// Scene::cellCentre. A change to the arrangement in one has to be made in the other too, or the
// times no longer compare.
constexpr int kWidth = 1080;
constexpr int kHeight = 1920;
constexpr int kRows = 20;
constexpr int kColumns = 5;
constexpr float kCellWidth = 200.0f;
constexpr float kCellHeight = 80.0f;
constexpr float kSpacing = 12.0f;
constexpr float kTop = 40.0f;

// Writes the image anew on each call. The stream is a temporary that is flushed and closed at the
// end of its statement, so the text is in the file before Sprite::load opens it.
std::filesystem::path buttonFile() {
    const auto path = std::filesystem::temp_directory_path() / "quorvel_bench_button.svg";
    std::ofstream(path) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="80">)"
                           R"(<rect x="2" y="2" width="196" height="76" rx="20" fill="#1c2a6a" )"
                           R"(stroke="#7df9ff" stroke-width="4"/></svg>)";
    return path;
}

// Numbers the cells row by row: row 2, column 3 gives 2 * 5 + 3, "Item 13", and the last cell is
// "Item 99".
std::string itemText(int row, int column) {
    return "Item " + std::to_string(row * kColumns + column);
}

// The driver is built from a reference to the engine, so engine must stay declared before it:
// members are constructed in declaration order and destroyed in reverse.
struct Scene {
    engine::Engine engine;
    engine::HeadlessDriver driver{engine};
    engine::Sprite sprite;

    Scene() {
        driver.enableDrawing(kWidth, kHeight);
        auto& camera = engine::GameObject::create("Camera").addComponent<engine::Camera>();
        camera.setOrthographicSize(static_cast<float>(kHeight) * 0.5f);  // a world unit is a pixel
        // Half the surface in each direction, (540, 960), puts world (0, 0) at the bottom left
        // corner of the picture, the origin that cellCentre counts from.
        camera.transform().setPosition({kWidth * 0.5f, kHeight * 0.5f, -10.0f});
        sprite = engine::Sprite::load(buttonFile(), 1.0f);
    }
    // The centre of cell (row, column): centred rows from the top, in pixels from the bottom left.
    static glm::vec2 cellCentre(int row, int column) {
        // Five cells and four gaps make 5 * 200 + 4 * 12 = 1048, which leaves 16 on each side.
        // Column 0 is centred at x = 16 + 100 = 116 and column 4 at 964.
        const float gridWidth = kColumns * kCellWidth + (kColumns - 1) * kSpacing;
        const float x = (static_cast<float>(kWidth) - gridWidth) * 0.5f +
                        static_cast<float>(column) * (kCellWidth + kSpacing) + kCellWidth * 0.5f;
        // Row 0 is centred at 1920 - 40 - 40 = 1840 and each further row 92 lower, so row 19 is at
        // 92.
        const float y = static_cast<float>(kHeight) - kTop -
                        static_cast<float>(row) * (kCellHeight + kSpacing) - kCellHeight * 0.5f;
        return {x, y};
    }
};

void BM_LaidOutScreen(benchmark::State& state) {
    Scene scene;
    engine::GameObject& canvasObject = engine::GameObject::create("Canvas");
    canvasObject.addComponent<engine::RectTransform>();
    auto& canvas = canvasObject.addComponent<engine::Canvas>();
    canvasObject.addComponent<engine::CanvasScaler>().referenceResolution = {kWidth, kHeight};
    for (int row = 0; row < kRows; ++row) {
        engine::GameObject& line = engine::GameObject::create("Row");
        line.transform().setParent(&canvasObject.transform(), false);
        auto& rect = line.addComponent<engine::RectTransform>();
        rect.setAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
        rect.setPivot({0.5f, 1.0f});
        // Counted from the top edge, negative downwards: row 1 gets -40 - 92 = -132. With the
        // pivot at the row's top its centre is at 1920 - 132 - 40 = 1748, the same y that
        // cellCentre gives for row 1.
        rect.setAnchoredPosition({0.0f, -kTop - static_cast<float>(row) * (kCellHeight + kSpacing)});
        rect.setSizeDelta({0.0f, kCellHeight});
        auto& group = line.addComponent<engine::LayoutGroup>();
        group.direction = engine::LayoutGroup::Direction::Horizontal;
        group.alignment = engine::LayoutGroup::Alignment::Center;
        group.spacing = kSpacing;
        for (int column = 0; column < kColumns; ++column) {
            engine::GameObject& cell = engine::GameObject::create("Cell");
            cell.transform().setParent(&line.transform(), false);
            cell.addComponent<engine::RectTransform>().setSizeDelta({kCellWidth, kCellHeight});
            cell.addComponent<engine::CanvasImage>().setSprite(scene.sprite);
            engine::GameObject& text = engine::GameObject::create("Text");
            text.transform().setParent(&cell.transform(), false);
            text.addComponent<engine::RectTransform>().stretch();
            auto& label = text.addComponent<engine::Label>();
            label.setText(itemText(row, column));
            label.setFontSize(32.0f);
        }
    }
    // Lets the first layouts happen before the count is read, so the counter covers the timed
    // steps alone.
    scene.driver.step(3);
    const auto before = canvas.layoutCount();
    for (auto _ : state) {
        scene.driver.step();
    }
    // After the loop iterations() is the number of timed steps: one layout in each of 500 steps
    // would show as 1, a single one among them as 0.002.
    state.counters["layouts"] = benchmark::Counter(static_cast<double>(canvas.layoutCount() - before) /
                                                   static_cast<double>(state.iterations()));
}
BENCHMARK(BM_LaidOutScreen)->Unit(benchmark::kMicrosecond);

void BM_SameWithoutLayout(benchmark::State& state) {
    Scene scene;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const glm::vec2 at = Scene::cellCentre(row, column);
            engine::GameObject& cell = engine::GameObject::create("Cell");
            cell.transform().setPosition({at.x, at.y, 0.0f});
            cell.addComponent<engine::SpriteRenderer>().setSprite(scene.sprite);
            auto& label = cell.addComponent<engine::Label>();
            label.setText(itemText(row, column));
            label.setFontSize(32.0f);
            // The cell has no RectTransform to give the label its area, so the cell size is set
            // directly.
            label.setBoxSize({kCellWidth, kCellHeight});
            label.setSortingOrder(1);
        }
    }
    scene.driver.step(3);
    for (auto _ : state) {
        scene.driver.step();
    }
}
BENCHMARK(BM_SameWithoutLayout)->Unit(benchmark::kMicrosecond);

}  // namespace
