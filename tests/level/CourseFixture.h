#pragma once
// A course of real segment templates in a headless engine at a fixed 60 Hz frame: the game's ship (from
// its content template), the camera, and a spawner whose templates come from a list the test names (in
// place of the level controller's choice), dealt in order and over again. The obstacles' visuals come from
// the pool and their logic from the segment cache, as in the game.
//
// The pilot of the ship's tests flies it: for every wall between the ship and its next dash position it is
// told where the wall's gap will be at a time, predicted by stepping the wall's own motion forward frame by
// frame (speed, curve, bounces at its limits) from where it is now.

#include "engine/Art.h"
#include "engine/Camera.h"
#include "engine/ContentLibrary.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/HeadlessDriver.h"
#include "engine/PhysicsWorld.h"
#include "engine/Random.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "level/SegmentBase.h"
#include "level/SegmentCacheController.h"
#include "level/SegmentGroup.h"
#include "level/SegmentSpawner.h"
#include "run/CameraController.h"
#include "run/DashingPlayerState.h"
#include "run/EventsController.h"
#include "run/GameTestTypes.h"
#include "run/InterpolationCurve.h"
#include "run/Player.h"
#include "run/PlayerInput.h"
#include "run/PlayerStateBase.h"
#include "run/PlayerStateController.h"
#include "run/SideGravitationPlayerState.h"
#include "run/TestPilot.h"
#include "world/ClosingStandardObstacle.h"
#include "world/GravitySpearObstacle.h"
#include "world/LaserObstacle.h"
#include "world/ObstacleBase.h"
#include "world/ObstacleGFXBase.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace leveltest {

class CourseSpawner : public game::SegmentSpawner {
public:
    std::vector<game::SegmentTemplate> templates;
    std::unique_ptr<game::SegmentGroup> group =
        std::make_unique<game::SegmentGroup>(game::SegmentGroupType::Slow);
    std::size_t dealt = 0;

protected:
    game::SegmentPick NextSegmentTemplate() override {
        if (templates.empty()) {
            return {};
        }
        const game::SegmentPick pick{templates[dealt++ % templates.size()], group.get()};
        // As the level's groups do: the next template's pools are filled ahead of its use.
        game::SegmentCacheController::Instance().CreatePools(*templates[dealt % templates.size()]);
        return pick;
    }
};

// When a wall's motion and timed pattern started (its preparation), read as its own kinds read it.
struct WallClock : game::ObstacleBase {
    static double movementStart(const game::ObstacleBase& wall) {
        return wall.*(&WallClock::movementStartTime_);
    }
};

// Whether a wall whose gap opens and shuts on a cycle phased on the ship's planned arrival is open at a
// game time: its open stretches are centred on the arrival and repeat every cycle; `margin` is kept from
// either end (the ship's own depth, the halves' or beam's travel).
inline bool openInCycle(double at, double arrival, float cycle, float open, float margin) {
    if (cycle <= 0.0f) {
        return true;
    }
    double phase = std::fmod(at - arrival, static_cast<double>(cycle));
    if (phase > cycle * 0.5) {
        phase -= cycle;
    } else if (phase < -cycle * 0.5) {
        phase += cycle;
    }
    return std::abs(phase) <= open * 0.5 - margin;
}

// Half the gap's width when open (a closing wall's gap is shut for a while between its open times).
inline float halfOpening(const game::ObstacleBase& wall) {
    if (const auto* closing = dynamic_cast<const game::ClosingStandardObstacle*>(&wall)) {
        return closing->openHoleWidth() * 0.5f;
    }
    return wall.Gfx().HalfHoleWidth();
}

// The open times of a wall that shuts its gap on a cycle (none for a wall that never shuts).
inline std::function<bool(double)> openTimes(const game::ObstacleBase& wall) {
    const double arrival = WallClock::movementStart(wall) + wall.obstacleMovementDuration();
    if (const auto* laser = dynamic_cast<const game::LaserObstacle*>(&wall)) {
        const float cycle = laser->laserActivatedDuration() + laser->laserDeactivatedDuration();
        const float off = laser->laserDeactivatedDuration();
        return [=](double at) {
            return openInCycle(at, arrival, cycle, off, game::LaserObstacle::LASER_STRETCH_DURATION + 0.1f);
        };
    }
    if (const auto* closing = dynamic_cast<const game::ClosingStandardObstacle*>(&wall)) {
        const float cycle = closing->closedDuration() + closing->openDuration();
        const float open = closing->openDuration();
        return [=](double at) {
            return openInCycle(at, arrival, cycle, open,
                               game::ClosingStandardObstacle::MOVEMENT_DURATION + 0.1f);
        };
    }
    return {};
}

// The side on which a gravity spear leaves the shaft open beyond its gap (its body lies on the other, the
// side its held ship drifts to); 0 for any other wall, which the pilot passes through its gap only.
inline int openSide(const game::ObstacleBase& wall) {
    const auto* spear = dynamic_cast<const game::GravitySpearObstacle*>(&wall);
    if (spear == nullptr) {
        return 0;
    }
    const bool left = spear->PropsS().ObstacleSide == game::ScreenSide::Left;
    return left != spear->Props().IsReversed ? 1 : -1;
}

class CourseFixture {
public:
    // The tests fly at 30 frames a second (the course is long, and the game keeps its timing at any frame
    // rate); the benchmark at the game's 60.
    static constexpr double FRAME = 1.0 / 30.0;

    explicit CourseFixture(double frameSeconds = FRAME)
        : frameStep(frameSeconds), driver{engine, frameSeconds} {
        testing_support::useGameTypes();
        engine::Art::setContentFolder(QUORVEL_CONTENT_DIR);
        engine::Screen::setSize(600, 900);
        engine::Random::game().setSeed(20261227);
        game::PlayerInput::IsDashInputEnabled = true;
        game::PlayerInput::IsDashInputForcedEnabled = false;
        game::PlayerInput::clearTap();
        game::DashingPlayerState::PreviousDashingInfo::reset();
        game::Player::CanDie = true;
        engine.physics().setGravity({0.0f, 0.0f});
        library.mountFolder(std::filesystem::path(QUORVEL_CONTENT_DIR) / "archives" / "prefabs");

        spawner = &engine::GameObject::create("Spawner").addComponent<CourseSpawner>();
        engine::GameObject& cameraObject = engine::GameObject::create("Camera");
        cameraObject.transform().setPosition({0.0f, 0.0f, -10.0f});
        cameraObject.addComponent<engine::Camera>();
        camera = &cameraObject.addComponent<game::CameraController>();
        ship = library.loadTemplate("ships/fb01_player")
                   ->instantiate(glm::vec3(0.0f), glm::quat(1, 0, 0, 0))
                   .getComponent<game::Player>();
    }
    CourseFixture(const CourseFixture&) = delete;
    CourseFixture& operator=(const CourseFixture&) = delete;
    virtual ~CourseFixture() {
        for (engine::GameObject* object : std::vector<engine::GameObject*>(engine.objects())) {
            engine::GameObject::destroy(*object);
        }
        driver.step();
        game::DashingPlayerState::PreviousDashingInfo::reset();
        engine::Art::clearCache();
    }

    void use(const std::vector<std::string>& names) {
        spawner->templates.clear();
        for (const std::string& name : names) {
            spawner->templates.push_back(library.loadTemplate(name));
        }
    }

    // The run's start: a plain dash position at the ship, then the course from the spawner.
    void start() {
        camera->ChangeCameraFollowType(game::CameraFollowType::Gameplay, false, 0.0f);
        auto here =
            std::make_shared<game::IdleDashPosition>(ship->transform().position(), false, false, nullptr);
        ship->PreviousDashPosition = here;
        spawner->EnqueuePlayerDashPosition(here);
        spawner->setLastDashPosition(here);
        spawner->CacheNextDashPosition();
        game::PlayerStateController::SwitchToDashingPlayerState();
        driver.step(2);
    }

    [[nodiscard]] bool dead() const {
        return std::dynamic_pointer_cast<game::DeadPlayerState>(ship->CurrentState) != nullptr;
    }
    [[nodiscard]] float shipY() const { return ship->transform().position().y; }

    // The live walls of the course, bottom first, each with its segment.
    [[nodiscard]] std::vector<std::pair<game::ObstacleBase*, game::SegmentBase*>> walls() const {
        std::vector<std::pair<game::ObstacleBase*, game::SegmentBase*>> found;
        for (const auto* list : {&spawner->Segments(), &spawner->SegmentsForCleanUp()}) {
            for (const auto& ref : *list) {
                if (game::SegmentBase* segment = ref.get()) {
                    for (game::ObstacleBase* wall : segment->Obstacles) {
                        found.emplace_back(wall, segment);
                    }
                }
            }
        }
        return found;
    }

    // Where a wall's gap will be (world x) after `ahead` seconds, stepping its motion as its frames will.
    static float gapCentreAfter(const game::ObstacleBase& wall, double ahead, double step) {
        const game::ObstacleBaseProperties& p = wall.Props();
        const float now = wall.transform().localPosition().x;
        if (!wall.isActive() || p.MovementSpeed == 0.0f) {
            return wall.transform().position().x;
        }
        float x = now;
        float direction = p.MovementDirection;
        const float left = wall.LeftMovementDistanceLimit();
        const float right = wall.RightMovementDistanceLimit();
        const float origin = wall.InitialLocalPosition().x;
        const int steps = static_cast<int>(ahead / step + 0.5);
        for (int i = 0; i < steps; ++i) {
            if (p.SpeedInterpolationCurve) {
                x += p.SpeedInterpolationCurve->EvaluateTravelDistance(x, left, right, p.MovementSpeed,
                                                                       direction, static_cast<float>(step),
                                                                       true, 0.0f, 0.0f, 1.0f);
            } else {
                x += p.MovementSpeed * direction * static_cast<float>(step);
            }
            while (true) {
                const float delta = std::abs(x - origin);
                if (x > 0.0f && delta > right) {
                    direction = -direction;
                    x += (delta - right) * -2.0f;
                } else if (x < 0.0f && delta > left) {
                    direction = -direction;
                    x += (delta - left) * 2.0f;
                } else {
                    break;
                }
            }
        }
        return wall.transform().position().x + (x - now) * wall.transform().right().x;
    }

    // One frame of the test pilot over the walls now on the course.
    bool pilotFrame() {
        if (ship->PreviousDashPosition != resting_.lock()) {
            resting_ = ship->PreviousDashPosition;  // the ship has just reached its next position
            rest_ = {engine::Time::time()};
            holdKnown_ = false;
        }
        if (ship->IsDashing() || !ship->CurrentDashPosition()) {
            return false;  // the pilot has nothing to decide
        }
        if (!holdKnown_) {
            holdKnown_ = true;
            const auto* at =
                dynamic_cast<const game::SideGravitationDashPosition*>(ship->PreviousDashPosition.get());
            const auto* spear = at != nullptr
                                    ? dynamic_cast<const game::GravitySpearObstacle*>(at->RelatedObstacle)
                                    : nullptr;
            if (spear != nullptr && at->RelatedGravityObstacle() != nullptr) {
                rest_.safeUntil = holdSafeUntil(*at, *spear);
            }
        }
        std::vector<testing_support::PilotObstacle> known;
        for (const auto& [wall, segment] : walls()) {
            if (!wall->hasProps() || wall->Props().ObstacleGFX == nullptr) {
                continue;
            }
            const float shake = wall->Props().IsShaking ? wall->Props().ShakeAmplitude : 0.0f;
            // A segment still sliding in shows where its walls will rest; a wall not yet moving (or not yet
            // at rest) is not to be passed: its gap is nowhere yet.
            const float slide = segment->transform().position().y - segment->SegmentPosition.y;
            const bool known_ = wall->isActive() && slide <= 0.05f;
            float y = wall->transform().position().y - slide;
            // A dash into a gravity field ends in its hole, though the wall's centre may have turned above
            // the field's dash position (which keeps the height the wall was built at).
            if (wall == ship->CurrentDashPosition()->RelatedObstacle) {
                y = std::min(y, ship->CurrentDashPosition()->Position.y);
            }
            known.push_back({y,
                             [wall = wall, known_, step = frameStep](double at) {
                                 return known_ ? gapCentreAfter(*wall, at - engine::Time::time(), step)
                                               : 1.0e9f;
                             },
                             halfOpening(*wall) - HULL - shake - 0.12f,
                             known_ ? openTimes(*wall) : std::function<bool(double)>{}, openSide(*wall)});
        }
        return testing_support::TestPilot(std::move(known), rest_).fly(frameStep);
    }

    // Flies until the ship has passed `segments` segments or died; the segments completed.
    int fly(int segments, int frameLimit) {
        int completed = 0;
        game::EventsController::OnSegmentCompleted.add(this, &CourseFixture::countCompleted);
        completed_ = &completed;
        for (int frame = 0; frame < frameLimit && completed < segments && !dead(); ++frame) {
            pilotFrame();
            driver.step();
        }
        game::EventsController::OnSegmentCompleted.remove(this, &CourseFixture::countCompleted);
        completed_ = nullptr;
        return completed;
    }

    static constexpr float HULL = 0.2f;

    const double frameStep;
    engine::Engine engine;
    engine::HeadlessDriver driver;
    engine::ContentLibrary library;
    CourseSpawner* spawner = nullptr;
    game::CameraController* camera = nullptr;
    game::Player* ship = nullptr;

private:
    // How far ahead the pilot looks for the spear that holds the ship.
    static constexpr double HOLD_HORIZON = 6.0;

    // Until when a gravity spear that holds the ship at its height leaves it room: the ship drifts toward
    // the spear's side at the position's speed, within the hole's reach, while the spear moves on.
    [[nodiscard]] double holdSafeUntil(const game::SideGravitationDashPosition& at,
                                       const game::GravitySpearObstacle& spear) const {
        const float reach = spear.HalfHoleWidth() + game::SideGravitationPlayerState::HOLE_EDGE_MARGIN;
        const int open = openSide(spear);
        const float drift = static_cast<float>(-open) * at.SideGravitationSpeed;
        const float tolerance = halfOpening(spear) - HULL - 0.12f;
        const float step = static_cast<float>(frameStep);
        float x = ship->transform().position().x;
        for (int i = 1; i * frameStep <= HOLD_HORIZON; ++i) {
            x = std::clamp(x + drift * step, -reach, reach);
            const float off = x - gapCentreAfter(spear, i * frameStep, frameStep);
            if (static_cast<float>(open) * off < -tolerance) {
                return engine::Time::time() + (i - 1) * frameStep;
            }
        }
        return std::numeric_limits<double>::infinity();
    }

    // The position the ship last reached, when, and how long it may stay.
    std::weak_ptr<game::DashPositionBase> resting_;
    testing_support::PilotRest rest_;
    bool holdKnown_ = false;

    void countCompleted(game::SegmentBase*, game::SegmentBase*) {
        if (completed_ != nullptr) {
            ++*completed_;
        }
    }
    int* completed_ = nullptr;
};

}  // namespace leveltest
