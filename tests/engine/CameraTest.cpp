/*
 * Checks how a camera's view follows the screen's shape, which camera counts as the main one, and
 * how a canvas scaler turns a screen size into a factor. The screen size is static state shared by
 * the tests, so the fixture resets it before and after each one. No test runs a frame: results are
 * read straight after the setters.
 */
#include "support/LogCapture.h"

#include "engine/Camera.h"
#include "engine/CanvasScaler.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/Transform.h"

#include <gtest/gtest.h>

namespace {

using engine::Screen;

class CameraTest : public ::testing::Test {
protected:
    CameraTest() { Screen::reset(); }
    ~CameraTest() override { Screen::reset(); }
    // Built before the constructor's body and destroyed after the destructor's, so both screen
    // resets run while the engine exists.
    engine::Engine engine_;
};

TEST_F(CameraTest, TheViewKeepsItsHeightAndTakesItsWidthFromTheScreenShape) {
    auto& camera = engine::GameObject::create("Camera").addComponent<engine::Camera>();
    camera.setOrthographicSize(8.0f);
    camera.transform().setPosition({1.0f, 2.0f, -10.0f});
    struct Case {
        int width, height;
        float halfWidth;
    };
    // The half width is 8 * width / height: 1080 x 1920 gives 8 * 0.5625 = 4.5.
    for (const Case c :
         {Case{1080, 1920, 4.5f}, Case{1000, 1600, 5.0f}, Case{1920, 1080, 8.0f * 1920.0f / 1080.0f}}) {
        Screen::setSize(c.width, c.height);
        const engine::WorldRect view = camera.visibleRect();
        EXPECT_FLOAT_EQ(view.maxY - view.minY, 16.0f) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ((view.maxX - view.minX) * 0.5f, c.halfWidth) << c.width << "x" << c.height;
        // The edges add up to twice the camera's x of 1, so the view is centred on it.
        EXPECT_FLOAT_EQ(view.minX + view.maxX, 2.0f);
        // Screen and viewport points go there and back.
        const glm::vec3 world(2.5f, -1.0f, 0.0f);
        const glm::vec3 back = camera.screenToWorldPoint(camera.worldToScreenPoint(world));
        EXPECT_NEAR(back.x, world.x, 1e-4f);
        EXPECT_NEAR(back.y, world.y, 1e-4f);
        EXPECT_NEAR(camera.viewportToWorldPoint({1.0f, 1.0f, 0.0f}).x, view.maxX, 1e-4f);
    }
    testing_support::LogCapture log;
    camera.setOrthographicSize(0.0f);
    EXPECT_EQ(camera.orthographicSize(), 8.0f) << "a size of 0 is refused";
    EXPECT_EQ(log.count(engine::LogLevel::Warning, "orthographic size 0 ignored"), 1);
}

TEST_F(CameraTest, MainIsTheTaggedCameraElseTheFirst) {
    EXPECT_EQ(engine::Camera::main(), nullptr);
    auto& first = engine::GameObject::create("A").addComponent<engine::Camera>();
    // Made after the untagged camera, so being first cannot explain why it wins.
    auto& tagged = engine::GameObject::create("B");
    tagged.setTag("MainCamera");
    auto& second = tagged.addComponent<engine::Camera>();
    EXPECT_EQ(engine::Camera::main(), &second);
    second.setEnabled(false);
    EXPECT_EQ(engine::Camera::main(), &first);
}

TEST_F(CameraTest, CanvasScalerMixesWidthAndHeightMatchOnALogScale) {
    auto& scaler = engine::GameObject::create("Canvas").addComponent<engine::CanvasScaler>();
    scaler.referenceResolution = {2160.0f, 3840.0f};
    struct Case {
        glm::vec2 screen;
        float match;
        float factor;
    };
    // At 1920 x 1080 the ratios are 0.8889 and 0.28125; halfway on a log scale is sqrt(0.8889 *
    // 0.28125) = 0.5. A width of 0 has no logarithm, and the factor is then 1.
    const Case cases[] = {
        {{1080, 1920}, 0.0f, 0.5f},
        {{1080, 1920}, 1.0f, 0.5f},
        {{1920, 1080}, 0.0f, 1920.0f / 2160.0f},
        {{1920, 1080}, 1.0f, 1080.0f / 3840.0f},
        {{1920, 1080}, 0.5f, 0.5f},  // the geometric mean of the two
        {{0, 1080}, 0.5f, 1.0f},
    };
    for (const Case& c : cases) {
        scaler.matchWidthOrHeight = c.match;
        EXPECT_NEAR(scaler.scaleFactor(c.screen), c.factor, 1e-5f)
            << c.screen.x << "x" << c.screen.y << " " << c.match;
    }
    Screen::setSize(1080, 1920);
    scaler.matchWidthOrHeight = 0.0f;
    EXPECT_NEAR(scaler.canvasSize().x, 2160.0f, 1e-2f);
}

}  // namespace
