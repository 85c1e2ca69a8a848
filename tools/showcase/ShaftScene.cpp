#include "tools/showcase/ShaftScene.h"

#include "engine/Art.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "run/CameraController.h"
#include "run/Player.h"
#include "world/Background.h"
#include "world/ObstacleColorSetters.h"
#include "world/PlayerColorSetters.h"
#include "world/SceneColorSetters.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace showcase {

namespace {

// The ship's climb: a dash of kDashLength every kDashPeriod seconds, quick at first and easing into the
// next position, as a run moves the camera.
constexpr float kDashLength = 3.2f;
constexpr float kDashPeriod = 0.9f;
constexpr float kDashTime = 0.3f;
// The camera follows the ship this far above it.
constexpr float kCameraAboveShip = 3.5f;

class DashClimb : public engine::Component {
public:
    void update() override {
        const auto t = static_cast<float>(engine::Time::time());
        const float dashes = std::floor(t / kDashPeriod);
        const float u = std::min(std::fmod(t, kDashPeriod) / kDashTime, 1.0f);
        const float eased = 1.0f - (1.0f - u) * (1.0f - u) * (1.0f - u);
        glm::vec3 p = transform().position();
        p.y = kDashLength * (dashes + eased);
        transform().setPosition(p);
    }
};

// Keeps a test wall a fixed height above the camera's bottom, so every frame shows it.
class HoldInView : public engine::Component {
public:
    float offsetY = 0.0f;
    void lateUpdate() override {
        if (const game::CameraController* camera = game::CameraController::Instance()) {
            glm::vec3 p = transform().position();
            p.y = camera->positionWithoutShake().y + offsetY;
            transform().setPosition(p);
        }
    }
};

std::filesystem::path art(const char* name) {
    return std::filesystem::path(QUORVEL_SHOWCASE_DIR) / name;
}

}  // namespace

ShaftScene buildShaftScene(engine::ContentLibrary& library, bool withWall) {
    ShaftScene scene;
    engine::Art::setContentFolder(QUORVEL_CONTENT_DIR);

    engine::GameObject& cameraObject = engine::GameObject::create("Camera");
    cameraObject.setActive(false);
    cameraObject.transform().setPosition({0.0f, kCameraAboveShip, -10.0f});
    // The size the camera controller settles on at its first frame (the average, kept as wide as a 3:4
    // view), so what is placed before then (the background elements filling the view) sees the view.
    cameraObject.addComponent<engine::Camera>().setOrthographicSize(
        game::CameraController::AVERAGE_CAMERA_ORTH_SIZE_THREE_BY_FOUR * 0.75f *
        game::CameraController::GetAspectReversed());
    cameraObject.addComponent<game::CameraBackgroundColorSetter>();
    scene.camera = &cameraObject.addComponent<game::CameraController>();
    cameraObject.setActive(true);

    // The ship the camera follows: its flight is the climb above, not the run's states.
    engine::GameObject& ship = engine::GameObject::create("Ship");
    ship.setActive(false);
    ship.addComponent<game::Player>().setEnabled(false);
    ship.addComponent<DashClimb>();
    if (withWall) {
        ship.addComponent<engine::SpriteRenderer>().setSprite(
            engine::Sprite::load(std::filesystem::path(QUORVEL_CONTENT_DIR) / "art" / "ship.svg", 220.0f));
        ship.addComponent<game::PlayerCoreColorSetterSprite>();
    }
    ship.setActive(true);
    scene.camera->ChangeCameraFollowType(game::CameraFollowType::AutoScrolling, false, kCameraAboveShip);

    // The background where a scene places it: at the camera, which it rides from its first frame.
    const glm::vec3 at = cameraObject.transform().position();
    engine::GameObject& background =
        library.loadTemplate("scenery/background")->instantiate({at.x, at.y, 0.0f}, glm::quat(1, 0, 0, 0));
    scene.background = background.getComponent<game::Background>();

    if (withWall) {
        const engine::Sprite wall = engine::Sprite::load(art("shaft_wall.svg"), 100.0f);
        // A wall across the shaft with a gap, and a Special one above it.
        for (int row = 0; row < 2; ++row) {
            for (int side = -1; side <= 1; side += 2) {
                engine::GameObject& part = engine::GameObject::create("TestWall");
                part.setActive(false);
                part.transform().setPosition(
                    {static_cast<float>(side) * (row == 0 ? 2.9f : 3.3f), 0.0f, 0.0f});
                part.addComponent<engine::SpriteRenderer>().setSprite(wall);
                auto& setter = part.addComponent<game::ObstacleMainColorSetterSprite>();
                part.addComponent<HoldInView>().offsetY = row == 0 ? 0.5f : 4.5f;
                part.setActive(true);
                if (row == 1) {
                    setter.ToggleColorSource(true);
                }
            }
        }
    }
    return scene;
}

}  // namespace showcase
