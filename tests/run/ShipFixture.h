#pragma once
// A ship flown without a run controller (so the game plays from the first frame), on a fixed 60 Hz frame:
// the ship with its hull and spark colliders on a kinematic body, a spawner that hands out the dash
// positions the test queued, and the camera. Obstacles are Box2D colliders tagged "Obstacle".

#include "engine/Body.h"
#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/HeadlessDriver.h"
#include "engine/PhysicsWorld.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "level/SegmentSpawner.h"
#include "run/CameraController.h"
#include "run/DashingPlayerState.h"
#include "run/EventsController.h"
#include "run/GameTestTypes.h"
#include "run/GravityObstacle.h"
#include "run/Player.h"
#include "run/PlayerDashProbe.h"
#include "run/PlayerInput.h"
#include "run/PlayerStateController.h"

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

inline constexpr int OBSTACLES_LAYER = game::Player::OBSTACLES_LAYER;

// The ship's speed shape: a quick surge to 1.5 times the dash velocity, easing off toward the target.
inline engine::Curve shipSpeedCurve() {
    return engine::Curve({{0.0f, 0.6f, 0.0f, 4.0f}, {0.3f, 1.5f, 0.0f, 0.0f}, {1.0f, 0.35f, -1.0f, -1.0f}});
}

// A spawner whose queue the test fills; SpawnSegment appends the next prepared batch.
class QueuedSpawner : public game::SegmentSpawner {
public:
    void SpawnSegment() override {
        ++spawnCalls;
        if (!batches.empty()) {
            for (const game::DashPositionPtr& position : batches.front()) {
                EnqueuePlayerDashPosition(position);
            }
            batches.erase(batches.begin());
        }
    }
    std::vector<std::vector<game::DashPositionPtr>> batches;
    int spawnCalls = 0;
};

// A gravity obstacle standing at a place, with a hole of a width.
class FakeGravityObstacle : public engine::Component, public game::GravityObstacle {
public:
    [[nodiscard]] engine::GameObject& gravityObject() override { return gameObject(); }
    [[nodiscard]] float HoleWidth() const override { return holeWidth; }
    [[nodiscard]] float HalfHoleWidth() const override { return holeWidth / 2.0f; }
    void setModifyHoleWidthOverTimeEnabled(bool enabled) override { closing = enabled; }
    void disableVisualColliders() override { collidersOff = true; }
    [[nodiscard]] game::ScreenSide spearSide() const override { return side; }
    [[nodiscard]] bool isReversed() const override { return reversed; }
    void disableSegmentCollidersAtOrBelow(float height) override { disabledBelow = height; }

    float holeWidth = 2.0f;
    bool closing = false;
    bool collidersOff = false;
    game::ScreenSide side = game::ScreenSide::Left;
    bool reversed = false;
    float disabledBelow = -1.0f;
};

class ShipFixture {
public:
    static constexpr double FRAME = 1.0 / 60.0;

    ShipFixture() {
        useGameTypes();  // the run's frame order
        engine::Screen::setSize(600, 800);
        game::PlayerInput::IsDashInputEnabled = true;
        game::PlayerInput::IsDashInputForcedEnabled = false;
        game::PlayerInput::clearTap();
        game::DashingPlayerState::PreviousDashingInfo::reset();
        game::Player::CanDie = true;
        engine.physics().setGravity({0.0f, 0.0f});

        spawner = &engine::GameObject::create("Spawner").addComponent<QueuedSpawner>();

        engine::GameObject& cameraObject = engine::GameObject::create("Camera");
        cameraObject.transform().setPosition({0.0f, 0.0f, -10.0f});
        cameraObject.addComponent<engine::Camera>();
        camera = &cameraObject.addComponent<game::CameraController>();

        engine::GameObject& root = engine::GameObject::create("Ship");
        root.setActive(false);
        root.addComponent<engine::Body>(engine::BodyType::Kinematic);
        engine::GameObject& hull = engine::GameObject::create("Hull");
        hull.transform().setParent(&root.transform());
        hullCollider = &hull.addComponent<engine::Collider>(engine::ColliderShape::circle(0.2f), true);
        engine::GameObject& spark = engine::GameObject::create("Spark");
        spark.transform().setParent(&root.transform());
        sparkCollider = &spark.addComponent<engine::Collider>(engine::ColliderShape::circle(0.45f), true);
        ship = &root.addComponent<game::Player>();
        ship->velocityData.SpeedEaseCurve = shipSpeedCurve();
        ship->velocityData.SpeedEaseCurveLongDistance =
            engine::Curve({{0.0f, 0.5f, 0.0f, 3.0f}, {0.5f, 1.8f, 0.0f, 0.0f}, {1.0f, 0.3f, 0.0f, 0.0f}});
        ship->hullCollider.component = hullCollider;
        ship->sparkCollider.component = sparkCollider;
        root.setActive(true);
        probe = ship->GetPlayerDashProbe();
    }
    ShipFixture(const ShipFixture&) = delete;
    ShipFixture& operator=(const ShipFixture&) = delete;
    virtual ~ShipFixture() {
        for (engine::GameObject* object : std::vector<engine::GameObject*>(engine.objects())) {
            engine::GameObject::destroy(*object);
        }
        driver.step();
        game::DashingPlayerState::PreviousDashingInfo::reset();
    }

    [[nodiscard]] float shipY() const { return ship->transform().position().y; }
    [[nodiscard]] glm::vec3 shipAt() const { return ship->transform().position(); }

    // Places the ship at y resting at a plain position there, with the given positions queued ahead.
    void restAt(float y, const std::vector<game::DashPositionPtr>& ahead) {
        ship->transform().setPosition({0.0f, y, 0.0f});
        auto here = std::make_shared<game::IdleDashPosition>(glm::vec3(0, y, 0), false, false, nullptr);
        spawner->EnqueuePlayerDashPosition(here);
        for (const game::DashPositionPtr& p : ahead) {
            spawner->EnqueuePlayerDashPosition(p);
        }
        spawner->CacheNextDashPosition();
        ship->PreviousDashPosition = here;
        game::PlayerStateController::SwitchToDashingPlayerState();  // the opening dash of W = 0
        driver.step(2);
    }
    static game::DashPositionPtr idle(float y, bool last = false, game::SegmentBase* segment = nullptr) {
        return std::make_shared<game::IdleDashPosition>(glm::vec3(0, y, 0), last, false, segment);
    }
    // Frames until the condition holds (at most limit; -1 when it never did).
    int framesUntil(const std::function<bool()>& condition, int limit = 600) {
        for (int frame = 0; frame <= limit; ++frame) {
            if (condition()) {
                return frame;
            }
            driver.step();
        }
        return -1;
    }
    void tapAndStep() {
        game::PlayerInput::tap();
        driver.step();
    }

    engine::GameObject& obstacle(const std::string& name, glm::vec2 at, glm::vec2 size) {
        engine::GameObject& o = engine::GameObject::create(name);
        o.setTag("Obstacle");
        o.setLayer(OBSTACLES_LAYER);
        o.transform().setPosition({at, 0.0f});
        o.addComponent<engine::Collider>(engine::ColliderShape::box(size), false);
        return o;
    }

    engine::Engine engine;
    engine::HeadlessDriver driver{engine, FRAME};
    QueuedSpawner* spawner = nullptr;
    game::CameraController* camera = nullptr;
    game::Player* ship = nullptr;
    game::PlayerDashProbe* probe = nullptr;
    engine::Collider* hullCollider = nullptr;
    engine::Collider* sparkCollider = nullptr;
};

}  // namespace testing_support
