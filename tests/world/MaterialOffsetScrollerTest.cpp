// Scrolling background bands: the texture offset against the camera's climb by the band's factor, its own
// drift, the wrap that keeps offsets within one repeat, and the reset when the scroller goes.

#include "WorldFixture.h"

#include "engine/Camera.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/Transform.h"
#include "run/EventsController.h"
#include "world/MaterialOffsetScroller.h"

namespace {

class MaterialOffsetScrollerTest : public testing_support::WorldFixture {
protected:
    game::MaterialOffsetScroller& makeBand(glm::vec2 speed, float factor) {
        engine::GameObject& object = engine::GameObject::create("Band");
        object.setActive(false);
        object.addComponent<engine::MeshRenderer>().setSharedMaterial(material);
        auto& scroller = object.addComponent<game::MaterialOffsetScroller>();
        scroller.scrollSpeed = speed;
        scroller.cameraScrollFactor = factor;
        scroller.textureHeight = 4.0f;
        object.setActive(true);
        return scroller;
    }
    void moveCamera(float y) {
        camera->transform().setPosition({0.0f, y, 0.0f});
        game::EventsController::TriggerOnCameraPositionUpdated(true);
    }
    std::shared_ptr<engine::Material> material = std::make_shared<engine::Material>("Band");
    engine::Camera* camera = &make<engine::Camera>("Camera");
};

TEST_F(MaterialOffsetScrollerTest, TheOffsetFollowsTheCameraByTheBandsFactor) {
    makeBand({0.0f, 0.0f}, 0.5f);
    moveCamera(0.0f);
    moveCamera(1.0f);  // half a unit of a 4-unit repeat
    EXPECT_NEAR(material->mainTextureOffset().y, -0.125f, 1e-5f);
    moveCamera(0.0f);  // and back when the camera falls back
    EXPECT_NEAR(material->mainTextureOffset().y, 0.0f, 1e-5f);
    for (int i = 1; i <= 30; ++i) {
        moveCamera(static_cast<float>(i));
    }
    // 30 up at 0.5 is 15 units, 3.75 repeats: wrapped into one repeat, sign kept.
    EXPECT_NEAR(material->mainTextureOffset().y, -0.75f, 1e-4f);
    EXPECT_NEAR(material->mainTextureOffset().x, 0.0f, 1e-6f);
}

TEST_F(MaterialOffsetScrollerTest, ADriftWrapsWithinOneRepeatAndTheOffsetIsResetWhenTheScrollerGoes) {
    auto& band = makeBand({-0.7f, 0.0f}, 0.0f);
    for (int i = 0; i < 60; ++i) {
        driver.step();
        EXPECT_GT(material->mainTextureOffset().x, -1.0f);
        EXPECT_LE(material->mainTextureOffset().x, 0.0f);
    }
    moveCamera(5.0f);  // a factor of 0 keeps the band still on the screen
    EXPECT_EQ(material->mainTextureOffset().y, 0.0f);
    engine::GameObject::destroy(band.gameObject());
    driver.step();
    EXPECT_EQ(material->mainTextureOffset(), glm::vec2(0.0f));
}

}  // namespace
