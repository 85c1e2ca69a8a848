#include "tools/showcase/ShaftScene.h"

#include "engine/Camera.h"
#include "engine/ContentAssets.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "run/EventsController.h"
#include "world/Background.h"
#include "world/EffectsController.h"
#include "world/MaterialOffsetScroller.h"
#include "world/ObstacleColorSetters.h"
#include "world/PlayerColorSetters.h"
#include "world/SceneColorSetters.h"
#include "world/StarFieldRandomizer.h"

#include <cmath>
#include <filesystem>

namespace showcase {

namespace {

constexpr float kViewHalfHeight = 8.0f;
constexpr float kClimbSpeed = 3.0f;

// Stands in for the run's camera: climbs the shaft and announces its position every frame.
class ClimbingCamera : public engine::Component {
public:
    void lateUpdate() override {
        transform().setPosition(transform().position() +
                                glm::vec3(0.0f, kClimbSpeed * engine::Time::deltaTime(), 0.0f));
        game::EventsController::TriggerOnCameraPositionUpdated(true);
    }
};

// Keeps the test wall and the ship a fixed height above the camera's bottom, so every frame shows them.
class FollowCamera : public engine::Component {
public:
    engine::Transform* camera = nullptr;
    float offsetY = 0.0f;
    void lateUpdate() override {
        glm::vec3 p = transform().position();
        p.y = camera->position().y + offsetY;
        transform().setPosition(p);
    }
};

std::filesystem::path art(const char* name) {
    return std::filesystem::path(QUORVEL_SHOWCASE_DIR) / name;
}

template <class T>
T& add(engine::GameObject& object) {
    return object.addComponent<T>();
}

}  // namespace

ShaftScene buildShaftScene(engine::ContentLibrary& library, bool withWall) {
    ShaftScene scene;

    engine::GameObject& cameraObject = engine::GameObject::create("Camera");
    auto& camera = add<engine::Camera>(cameraObject);
    camera.setOrthographicSize(kViewHalfHeight);
    add<game::CameraBackgroundColorSetter>(cameraObject);
    add<ClimbingCamera>(cameraObject);

    engine::GameObject& backgroundObject = engine::GameObject::create("Background");
    backgroundObject.setActive(false);
    auto& background = add<game::Background>(backgroundObject);
    for (const char* zone : {"neon", "ember", "abyss", "toxic", "aurora"}) {
        background.campaignColorSets.push_back(
            library.loadRecord<engine::Palette>(std::string("palettes/") + zone));
    }
    background.arcadeColorSets = {background.campaignColorSets[4], background.campaignColorSets[0],
                                  background.campaignColorSets[3]};
    backgroundObject.transform().setParent(&cameraObject.transform(), false);
    backgroundObject.setActive(true);
    scene.background = &background;

    // The gradient: dark at the bottom of the view, light at the top.
    auto gradientMaterial = std::make_shared<engine::Material>("BackgroundGradient");
    engine::GameObject& gradientObject = engine::GameObject::create("Gradient");
    gradientObject.setActive(false);
    gradientObject.transform().setParent(&backgroundObject.transform(), false);
    gradientObject.transform().setLocalPosition({0.0f, 0.0f, 10.0f});
    auto& gradient = add<engine::MeshRenderer>(gradientObject);
    gradient.setQuadSize({12.0f, 2.0f * kViewHalfHeight + 1.0f});
    gradient.setCornerColorProperties(
        {std::string(game::DARK_COLOR_PROPERTY), std::string(game::DARK_COLOR_PROPERTY),
         std::string(game::LIGHT_COLOR_PROPERTY), std::string(game::LIGHT_COLOR_PROPERTY)});
    gradient.setSharedMaterial(gradientMaterial);
    gradient.setSortingOrder(-100);
    add<game::GradientLightColorSetter>(gradientObject).backgroundGradientMaterial = gradientMaterial;
    add<game::GradientDarkColorSetter>(gradientObject).backgroundGradientMaterial = gradientMaterial;
    gradientObject.setActive(true);

    engine::GameObject& effectsObject = engine::GameObject::create("Effects");
    effectsObject.setActive(false);
    auto& effects = add<game::EffectsController>(effectsObject);
    effects.backgroundGradientMaterial = gradientMaterial;
    effects.specialBackgroundFlashCurve =
        engine::Curve({{0.0f, 0.0f, 0.0f, 0.0f}, {0.15f, 1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}});
    effectsObject.setActive(true);

    // A faint grid band drifting behind the course with depth.
    auto bandMaterial = std::make_shared<engine::Material>("GridBand");
    bandMaterial->setMainTexture(engine::Art::load(art("shaft_band.svg")));
    bandMaterial->setMainTextureScale({3.0f, 4.0f});
    engine::GameObject& bandObject = engine::GameObject::create("GridBand");
    bandObject.setActive(false);
    bandObject.transform().setParent(&backgroundObject.transform(), false);
    bandObject.transform().setLocalPosition({0.0f, 0.0f, 5.0f});
    auto& band = add<engine::MeshRenderer>(bandObject);
    band.setQuadSize({9.0f, 2.0f * kViewHalfHeight + 1.0f});
    band.setSharedMaterial(bandMaterial);
    band.setColor(engine::Colour::white().withAlpha(0.07f));
    band.setSortingOrder(-90);
    auto& bandScroller = add<game::MaterialOffsetScroller>(bandObject);
    bandScroller.scrollSpeed = {0.0f, 0.0f};
    bandScroller.cameraScrollFactor = 0.35f;
    bandScroller.textureHeight = (2.0f * kViewHalfHeight + 1.0f) / 4.0f;
    bandObject.setActive(true);

    // The stars, in two layers of depth.
    for (int layer = 0; layer < 2; ++layer) {
        engine::GameObject& starsObject = engine::GameObject::create(layer == 0 ? "FarStars" : "NearStars");
        starsObject.setActive(false);
        starsObject.transform().setParent(&backgroundObject.transform(), false);
        auto& stars = add<engine::ParticleSystem>(starsObject);
        const int count = layer == 0 ? 110 : 45;
        stars.maxParticles = count;
        stars.looping = true;
        stars.duration = 1.0e6f;
        stars.startLifetime = 1.0e6f;
        stars.startSpeed = 0.0f;
        stars.startSize = layer == 0 ? engine::MinMax(0.03f, 0.07f) : engine::MinMax(0.07f, 0.13f);
        stars.startColor = engine::MinMaxColor(engine::Colour::white().withAlpha(layer == 0 ? 0.35f : 0.6f),
                                               engine::Colour::white().withAlpha(layer == 0 ? 0.7f : 0.95f));
        stars.rateOverTime = 0.0f;
        stars.bursts = {
            engine::ParticleSystem::Burst{0.0f, engine::MinMax(static_cast<float>(count)), 1, 0.01f}};
        stars.shape = engine::ParticleSystem::Shape::Box;
        stars.boxSize = {10.0f, 2.0f * kViewHalfHeight + 1.0f, 0.0f};
        stars.useAutoRandomSeed = false;
        stars.randomSeed = 11u + static_cast<unsigned>(layer);
        stars.setSortingOrder(-80 + layer);
        add<game::StarFieldRandomizer>(starsObject);
        auto& scroller = add<game::StarFieldScroller>(starsObject);
        scroller.scrollFactor = layer == 0 ? 0.08f : 0.2f;
        scroller.halfHeight = kViewHalfHeight + 0.5f;
        starsObject.setActive(true);
    }

    if (withWall) {
        const engine::Sprite wall = engine::Sprite::load(art("shaft_wall.svg"), 100.0f);
        // A wall across the shaft with a gap, and a Special one above it.
        for (int row = 0; row < 2; ++row) {
            for (int side = -1; side <= 1; side += 2) {
                engine::GameObject& part = engine::GameObject::create("TestWall");
                part.setActive(false);
                part.transform().setPosition(
                    {static_cast<float>(side) * (row == 0 ? 2.9f : 3.3f), 0.0f, 0.0f});
                add<engine::SpriteRenderer>(part).setSprite(wall);
                auto& setter = add<game::ObstacleMainColorSetterSprite>(part);
                add<FollowCamera>(part).camera = &cameraObject.transform();
                part.getComponent<FollowCamera>()->offsetY = row == 0 ? 0.5f : 4.5f;
                part.setActive(true);
                if (row == 1) {
                    setter.ToggleColorSource(true);
                }
            }
        }
        engine::GameObject& ship = engine::GameObject::create("Ship");
        ship.setActive(false);
        ship.transform().setPosition({0.4f, 0.0f, 0.0f});
        add<engine::SpriteRenderer>(ship).setSprite(
            engine::Sprite::load(std::filesystem::path(QUORVEL_CONTENT_DIR) / "art" / "ship.svg", 220.0f));
        add<game::PlayerCoreColorSetterSprite>(ship);
        add<FollowCamera>(ship).camera = &cameraObject.transform();
        ship.getComponent<FollowCamera>()->offsetY = -3.0f;
        ship.setActive(true);
    }
    return scene;
}

}  // namespace showcase
