// The camera on a fixed frame: sizes at the reference and a tall screen, the gameplay follow between the
// ship's dash positions with its hard catch-up, the game-over and auto-scroll follows, the delayed change.

#include "run/ShipFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

using game::CameraController;
using game::CameraFollowType;
using game::EventsController;
using testing_support::ShipFixture;

class CameraTest : public ShipFixture, public ::testing::Test {
protected:
    CameraTest() {
        EventsController::OnCameraPositionUpdated.add(this, &CameraTest::moved);
        EventsController::OnCameraZoomChanged.add(this, &CameraTest::zoomed);
    }
    ~CameraTest() override {
        EventsController::OnCameraPositionUpdated.remove(this, &CameraTest::moved);
        EventsController::OnCameraZoomChanged.remove(this, &CameraTest::zoomed);
    }
    void moved(bool changed) { positions.push_back(changed); }
    void zoomed(float fraction) { zooms.push_back(fraction); }
    [[nodiscard]] float cameraY() const { return camera->positionWithoutShake().y; }

    std::vector<bool> positions;
    std::vector<float> zooms;
};

TEST_F(CameraTest, TheFirstFramePublishesTheAverageSizeForTheScreensShape) {
    driver.step();
    ASSERT_FALSE(zooms.empty());
    EXPECT_NEAR(zooms.front(), 0.5f, 1e-5f);
    EXPECT_NEAR(camera->MainCamera()->orthographicSize(), 6.595f, 1e-5f);

    engine::Screen::setSize(900, 1600);  // 9:16: the sizes scale by 0.75 * 16 / 9, the shaft keeps its width
    driver.step();
    EXPECT_NEAR(camera->MainCamera()->orthographicSize(), 6.595f * 0.75f * 16.0f / 9.0f, 1e-3f);
    EXPECT_NEAR(zooms.back(), 0.5f, 1e-5f);
    EXPECT_THROW(camera->ChangeCameraFollowType(static_cast<CameraFollowType>(7), false, 0.0f),
                 std::invalid_argument);
}

TEST_F(CameraTest, TheGameplayFollowFramesTheSpanAndCatchesUpAFastShip) {
    restAt(0.0f, {idle(3.0f), idle(6.0f)});
    camera->ChangeCameraFollowType(CameraFollowType::Gameplay, false, 0.0f);
    camera->UpdateSmoothDampTime(false);
    driver.step(240);
    // From 0.65 below the previous position to 0.35 above the last queued one (it shares the current
    // position's segment, here none): centre 2.85, and the size eased to half that span, clamped.
    EXPECT_NEAR(cameraY(), (0.0f - 0.65f + 6.0f + 0.35f) / 2.0f, 0.05f);
    EXPECT_NEAR(camera->MainCamera()->orthographicSize(), 6.0f, 1e-3f);
    EXPECT_NEAR(camera->CameraTop() - camera->CameraBottom(), 12.0f, 1e-3f);
    EXPECT_FALSE(positions.back());  // settled: the event says it did not move

    // A ship far above the view is caught up at once: half the view's height less one from its centre.
    ship->transform().setPosition({0.0f, 40.0f, 0.0f});
    driver.step();
    EXPECT_NEAR(shipY() - cameraY(), camera->CameraHeightThreeByFour() / 2.0f - 1.0f, 1e-3f);
    EXPECT_GT(camera->CameraVelocity().y, 100.0f);
}

TEST_F(CameraTest, GameOverHoldsTheCameraAndAutoScrollKeepsItsOffset) {
    restAt(0.0f, {idle(3.0f)});
    camera->ChangeCameraFollowType(CameraFollowType::AutoScrolling, false, 2.0f);
    driver.step();
    EXPECT_FLOAT_EQ(cameraY(), shipY() + 2.0f);
    // A delayed change asked in the same frame as an immediate one wins one frame later.
    camera->ChangeCameraFollowType(CameraFollowType::GameOver, true, 0.0f);
    camera->ChangeCameraFollowType(CameraFollowType::Gameplay, false, 0.0f);
    EXPECT_EQ(camera->followType(), CameraFollowType::Gameplay);
    driver.step();
    EXPECT_EQ(camera->followType(), CameraFollowType::GameOver);
    const float held = cameraY();
    camera->ShakeOnPlayerDeath();
    positions.clear();
    ship->transform().setPosition({0.0f, 20.0f, 0.0f});
    driver.step(10);
    EXPECT_FLOAT_EQ(cameraY(), held);
    EXPECT_EQ(positions, std::vector<bool>(10, false));
    EXPECT_NE(camera->CameraShakeOffset(), glm::vec2(0.0f));  // the shake plays on
    EXPECT_LT(camera->shakeIntensity(), 0.22f);
}

}  // namespace
