// Cost of the ship per frame: the ship flying an endless course of dash positions (every dash chained once,
// then a rest), with its states, the dash probe, the camera's gameplay follow and the hull's and rings'
// colliders in the physics step, against a still obstacle wall beside the shaft. One engine frame each.
#include "engine/Body.h"
#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/HeadlessDriver.h"
#include "engine/PhysicsWorld.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "level/SegmentSpawner.h"
#include "run/CameraController.h"
#include "run/GameTypes.h"
#include "run/Player.h"
#include "run/PlayerInput.h"
#include "run/PlayerStateController.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

class EndlessCourse : public game::SegmentSpawner {
public:
    void SpawnSegment() override {
        for (int i = 0; i < 4; ++i) {
            y_ += 4.0f;
            EnqueuePlayerDashPosition(
                std::make_shared<game::IdleDashPosition>(glm::vec3(0, y_, 0), i == 3, false, nullptr));
        }
    }

private:
    float y_ = 0.0f;
};

// Taps at the start of a rest and once in each dash, so dashes chain in pairs.
class Tapper : public engine::Component {
public:
    void update() override {
        const game::Player* ship = game::Player::Instance();
        if (ship == nullptr) {
            return;
        }
        if (++frames_ % 24 == 0) {
            game::PlayerInput::tap();
        }
    }

private:
    int frames_ = 0;
};

void BM_ShipFrame(benchmark::State& state) {
    static const bool registered = [] {
        game::registerGameTypes(engine::TypeRegistry::global());
        return true;
    }();
    (void)registered;
    engine::Engine engine;
    engine::HeadlessDriver driver(engine, 1.0 / 60.0);
    engine::Screen::setSize(600, 800);
    engine.physics().setGravity({0.0f, 0.0f});

    auto& spawner = engine::GameObject::create("Course").addComponent<EndlessCourse>();
    engine::GameObject& cameraObject = engine::GameObject::create("Camera");
    cameraObject.addComponent<engine::Camera>();
    auto& camera = cameraObject.addComponent<game::CameraController>();
    engine::GameObject::create("Tapper").addComponent<Tapper>();

    engine::GameObject& root = engine::GameObject::create("Ship");
    root.setActive(false);
    root.addComponent<engine::Body>(engine::BodyType::Kinematic);
    auto& player = root.addComponent<game::Player>();
    player.velocityData.SpeedEaseCurve =
        engine::Curve({{0.0f, 0.6f, 0.0f, 4.0f}, {0.3f, 1.5f, 0.0f, 0.0f}, {1.0f, 0.35f, -1.0f, -1.0f}});
    for (const float radius : {0.2f, 0.45f, 0.8f}) {
        engine::GameObject& ring = engine::GameObject::create("Ring");
        ring.transform().setParent(&root.transform());
        auto& collider = ring.addComponent<engine::Collider>(engine::ColliderShape::circle(radius), true);
        if (radius == 0.2f) {
            player.hullCollider.component = &collider;
        } else if (radius == 0.45f) {
            player.sparkCollider.component = &collider;
        } else {
            player.leanCollider.component = &collider;
        }
    }
    root.setActive(true);
    // A wall along the shaft, clear of the ship: in the broad phase every frame.
    engine::GameObject& wall = engine::GameObject::create("Wall");
    wall.setTag("Obstacle");
    wall.setLayer(game::Player::OBSTACLES_LAYER);
    wall.transform().setPosition({2.5f, 0.0f, 0.0f});
    wall.addComponent<engine::Collider>(engine::ColliderShape::box({0.5f, 100000.0f}), false);

    spawner.SpawnSegment();
    spawner.CacheNextDashPosition();
    player.PreviousDashPosition = player.CurrentDashPosition();
    game::PlayerStateController::SwitchToDashingPlayerState();
    camera.ChangeCameraFollowType(game::CameraFollowType::Gameplay, false, 0.0f);
    driver.step(120);

    for (auto _ : state) {
        driver.step();
    }
    state.counters["y"] = player.transform().position().y;
}
BENCHMARK(BM_ShipFrame)->Unit(benchmark::kMicrosecond);

// The engine frame alone, with the same objects but no ship, for the difference.
void BM_EmptyFrame(benchmark::State& state) {
    engine::Engine engine;
    engine::HeadlessDriver driver(engine, 1.0 / 60.0);
    for (int i = 0; i < 8; ++i) {
        engine::GameObject::create("Object");
    }
    for (auto _ : state) {
        driver.step();
    }
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
