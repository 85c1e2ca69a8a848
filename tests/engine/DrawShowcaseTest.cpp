// The drawing showcase scene from content/showcase, drawn headless as the showcase program draws it, and
// checked where each of its parts must show.
#include "support/TestFolder.h"
#include "tools/showcase/ShowcaseMotion.h"

#include "engine/ContentLibrary.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Graphics.h"
#include "engine/HeadlessDriver.h"
#include "engine/Label.h"
#include "engine/OffscreenTarget.h"
#include "engine/ParticleSystem.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/TextCache.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using engine::GameObject;

class DrawShowcaseTest : public ::testing::Test {
protected:
    DrawShowcaseTest() {
        engine::Screen::reset();
        showcase::prepare(engine::TypeRegistry::global(), library_, QUORVEL_CONTENT_DIR);
        target_ = &driver_.enableDrawing(540, 960);
        scenes_.loadScene("DrawShowcase");
    }
    ~DrawShowcaseTest() override { engine::Art::setContentFolder("."); }

    // Pixels in the rectangle that pass the test.
    int count(int x0, int y0, int x1, int y1, const std::function<bool(SDL_Color)>& test) const {
        int n = 0;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                n += test(target_->pixel(x, y)) ? 1 : 0;
            }
        }
        return n;
    }
    // World (x, y) as a pixel: 96 pixels a unit, the camera at the origin.
    static int px(float x) { return static_cast<int>(270.0f + x * 96.0f); }
    static int py(float y) { return static_cast<int>(480.0f - y * 96.0f); }

    engine::Engine engine_;
    engine::HeadlessDriver driver_{engine_};
    engine::ContentLibrary library_{engine::TypeRegistry::global()};
    engine::SceneManager scenes_{engine_, library_};
    engine::OffscreenTarget* target_ = nullptr;
};

TEST_F(DrawShowcaseTest, EveryPartShowsWhereTheSceneSaysAndThePictureIsSaved) {
    driver_.step(30);
    const auto white = [](SDL_Color c) { return c.r > 220 && c.g > 220 && c.b > 220; };
    const auto orange = [](SDL_Color c) { return c.r > 230 && c.g > 120 && c.g < 220 && c.b < 90; };
    const auto pink = [](SDL_Color c) { return c.r > 220 && c.g < 120 && c.b > 80; };
    const auto blue = [](SDL_Color c) { return c.b > 200 && c.r < 120; };
    const auto cyan = [](SDL_Color c) { return c.g > 140 && c.b > 180; };
    const auto glowing = [](SDL_Color c) { return c.r + c.g + c.b > 200; };

    // Sky: lighter at the top than at the bottom.
    const SDL_Color top = target_->pixel(20, 5);
    const SDL_Color bottom = target_->pixel(20, 955);
    EXPECT_GT(top.r + top.g + top.b, bottom.r + bottom.g + bottom.b + 40);

    // Label at y 3.7: white digits, the orb (sprite 0) and the life (sprite 3) in line.
    EXPECT_GT(count(60, py(4.1f), 480, py(3.3f), white), 300);
    EXPECT_GT(count(60, py(4.1f), 480, py(3.3f), orange), 100);
    EXPECT_GT(count(60, py(4.1f), 480, py(3.3f), pink), 100);
    // The caption.
    EXPECT_GT(count(px(-1.5f), py(-4.0f), px(1.5f), py(-4.4f), cyan), 100);

    // Laser at y 2, right across, glowing pink.
    EXPECT_GT(count(0, py(2.1f), 539, py(1.9f), pink), 1500);
    EXPECT_EQ(count(0, py(2.6f), 539, py(2.4f), pink), 0);

    // The ship half a second in: x = 1.6 sin(0.65), y = -1.5 + 0.35 sin(1.3).
    const float shipX = 1.6f * std::sin(0.5f * 1.3f);
    const float shipY = -1.5f + 0.35f * std::sin(1.0f * 1.3f);
    EXPECT_NEAR(GameObject::find("Ship")->transform().position().x, shipX, 0.03f);
    EXPECT_GT(count(px(shipX) - 15, py(shipY) - 15, px(shipX) + 15, py(shipY) + 15, blue), 300);
    // Its trail: the additive cyan band below and behind it.
    EXPECT_GT(count(px(shipX - 1.2f), py(shipY - 0.3f), px(shipX), py(shipY - 0.9f), cyan), 200);

    // The burst around (2.2, 0.6): many glowing dots; none of them on the far left.
    auto* burst = GameObject::find("Burst")->getComponent<engine::ParticleSystem>();
    EXPECT_EQ(burst->particleCount(), 80);
    EXPECT_GT(count(px(0.7f), py(2.0f), 539, py(-0.8f), glowing), 1500);
    EXPECT_EQ(count(0, py(1.5f), px(-1.0f), py(0.0f), glowing), 0);

    const auto file = testing_support::freshTestFolder("draw") / "showcase.png";
    std::string error;
    ASSERT_TRUE(target_->savePng(file, &error)) << error;
    EXPECT_GT(std::filesystem::file_size(file), 10000u);
}

// Drawing off: nothing draws (no surface, no renderer, no draw hook), and the scene runs the same.
TEST(DrawShowcaseHeadless, LogicRunsTheSameWithDrawingOff) {
    engine::Screen::reset();
    engine::Engine engine;
    engine::HeadlessDriver driver(engine);
    engine::ContentLibrary library(engine::TypeRegistry::global());
    showcase::prepare(engine::TypeRegistry::global(), library, QUORVEL_CONTENT_DIR);
    engine::SceneManager scenes(engine, library);
    scenes.loadScene("DrawShowcase");
    driver.step(30);
    EXPECT_EQ(driver.drawing(), nullptr);
    EXPECT_NEAR(GameObject::find("Ship")->transform().position().x, 1.6f * std::sin(0.5f * 1.3f), 0.03f);
    EXPECT_EQ(GameObject::find("Burst")->getComponent<engine::ParticleSystem>()->particleCount(), 80);
    EXPECT_EQ(GameObject::find("Score")->getComponent<engine::Label>()->drawnFontSize(), 0.0f)
        << "never laid out: text is measured only when drawn";
    engine::Art::setContentFolder(".");
}

}  // namespace
