// The background's shake at half the camera's, the pose it takes before it rides on the camera, the
// atlas tile setter preparing each material once, the tilt with motion, and the graphics tier label.

#include "SceneryFixture.h"

#include "WorldFixture.h"
#include "engine/Art.h"
#include "engine/Graphics.h"
#include "engine/Label.h"
#include "engine/Material.h"
#include "engine/SpriteRenderer.h"
#include "world/AtlasedSpriteTileSetter.h"
#include "world/Background.h"
#include "world/GfxEffects.h"
#include "world/GraphicsTierDebugger.h"

#include <glm/gtc/quaternion.hpp>

namespace {

class SceneryEffectsTest : public testing_support::SceneryFixture {};

TEST_F(SceneryEffectsTest, TheBackgroundShakesAtHalfTheCamerasShakeAndTakesNoPosePositionBeforeRidingOnIt) {
    engine::GameObject& object = engine::GameObject::create("Background");
    object.setActive(false);
    object.transform().setPosition({0.0f, cameraY(), 0.0f});
    auto& background = object.addComponent<game::Background>();
    background.campaignColorSets = {testing_support::uniformPalette(engine::Colour::white())};
    background.portraitLocalPosition = {3.0f, 3.0f, 3.0f};
    object.setActive(true);
    // The camera tells its orientation before the background's first frame: only the pose's turn is taken.
    game::EventsController::TriggerOnScreenOrientationChanged(false);
    EXPECT_FLOAT_EQ(object.transform().position().x, 0.0f);

    climb(0.1f, 1);
    ASSERT_EQ(object.transform().parent(), &camera->transform());
    const glm::vec3 rest = background.localPositionWithoutShake();
    EXPECT_NEAR(rest.y, 0.0f, 1e-4f);
    EXPECT_NEAR(rest.z, 10.0f, 1e-4f);

    camera->ShakeOnPlayerDeath();
    int shaken = 0;
    for (int frame = 0; frame < 30; ++frame) {
        climb(0.1f, 1);
        const glm::vec2 shake = camera->CameraShakeOffset();
        shaken += shake != glm::vec2(0.0f) ? 1 : 0;
        const glm::vec3 local = object.transform().localPosition();
        EXPECT_NEAR(local.x, rest.x - shake.x / 2.0f, 1e-5f);
        EXPECT_NEAR(local.y, rest.y - shake.y / 2.0f, 1e-5f);
        // In the world it moves by half of the camera's shake.
        EXPECT_NEAR(object.transform().position().x, shake.x / 2.0f, 1e-4f);
        EXPECT_NEAR(object.transform().position().y, cameraY() + shake.y / 2.0f, 1e-4f);
    }
    EXPECT_GT(shaken, 20);
}

TEST_F(SceneryEffectsTest, AnAtlasTileMaterialIsPreparedOnceFromItsFirstSprite) {
    const std::filesystem::path svg = folder / "atlas.svg";
    ASSERT_TRUE(engine::files::writeAtomic(
        svg,
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100"><rect width="200" height="100" fill="#fff"/></svg>)",
        svg.string() + "_tm", nullptr));
    engine::Sprite sprite = engine::Sprite::load(svg);
    const auto tile = [&](std::shared_ptr<engine::Material> material, glm::vec4 region) {
        engine::GameObject& object = engine::GameObject::create("Tile");
        object.setActive(false);
        auto& renderer = object.addComponent<engine::SpriteRenderer>();
        engine::Sprite s = sprite;
        s.region = region;
        renderer.setSprite(s);
        renderer.setSharedMaterial(std::move(material));
        object.addComponent<game::AtlasedSpriteTileSetter>();
        object.setActive(true);
    };
    auto shared = std::make_shared<engine::Material>("Tiles");
    EXPECT_FALSE(game::AtlasedSpriteTileSetter::isInitialized(shared));
    tile(shared, {50.0f, 20.0f, 40.0f, 25.0f});
    EXPECT_TRUE(game::AtlasedSpriteTileSetter::isInitialized(shared));
    EXPECT_EQ(shared->textureScale(game::AtlasedSpriteTileSetter::NOISE_TEXTURE_PROPERTY),
              glm::vec2(5.0f, 4.0f));
    EXPECT_EQ(shared->getVector(game::AtlasedSpriteTileSetter::RECT_IN_ATLAS_PROPERTY),
              glm::vec4(0.25f, 0.2f, 0.2f, 0.25f));
    // A second user of the material changes nothing; another material is prepared from its own sprite.
    tile(shared, {0.0f, 0.0f, 100.0f, 100.0f});
    EXPECT_EQ(shared->textureScale(game::AtlasedSpriteTileSetter::NOISE_TEXTURE_PROPERTY),
              glm::vec2(5.0f, 4.0f));
    auto other = std::make_shared<engine::Material>("Other");
    tile(other, {0.0f, 0.0f, 100.0f, 100.0f});
    EXPECT_EQ(other->textureScale(game::AtlasedSpriteTileSetter::NOISE_TEXTURE_PROPERTY),
              glm::vec2(2.0f, 1.0f));
}

TEST_F(SceneryEffectsTest, AGraphicTiltsWithItsMotionAndSettlesWhenItStops) {
    engine::GameObject& object = engine::GameObject::create("Tilt");
    object.addComponent<game::SpeedBasedRotator>();
    driver.step();
    for (int frame = 0; frame < 60; ++frame) {
        object.transform().setPosition(object.transform().position() + glm::vec3(0.01f, 0.0f, 0.0f));
        driver.step();
    }
    // 0.01 a frame across: 3.5 degrees about the x axis, reached after a second of easing.
    const glm::vec3 tilt = engine::Transform::toEulerDegrees(object.transform().rotation());
    EXPECT_NEAR(tilt.x, 3.5f, 0.05f);
    EXPECT_NEAR(tilt.y, 0.0f, 0.05f);
    driver.step(60);
    EXPECT_NEAR(glm::angle(object.transform().rotation()), 0.0f, 1e-3f);
}

TEST_F(SceneryEffectsTest, TheTierLabelNamesTheTierDrawingTheGame) {
    engine::GameObject& object = engine::GameObject::create("Tier");
    auto& label = object.addComponent<engine::Label>();
    object.addComponent<game::GraphicsTierDebugger>();
    driver.step();
    EXPECT_EQ(label.text(), "Device: Tier1");  // nothing draws here: the lowest tier
    EXPECT_STREQ(engine::Graphics::tierName(engine::GraphicsTier::Tier3), "Tier3");
}

}  // namespace
