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
#include "level/GravitySpearSegment.h"
#include "level/ManyInOneSegment.h"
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
#include "world/MultiPlatformObstacle.h"
#include "world/ObstacleBase.h"
#include "world/ObstacleGFXBase.h"
#include "world/ScrollingMultiPlatformObstacle.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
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
        // The gravity spears' zig-zag of sides carries on from run to run for the life of the process, as
        // in the game; each course starts from where a fresh process does.
        game::GravitySpearSegment::ResetPreviousScreenSide();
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
        game::GravitySpearSegment::ResetPreviousScreenSide();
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

    // The live walls of the course (bonus rows left out), bottom first, each with the segment that moves it
    // (a composite's pieces slide in one by one while the composite stays put).
    [[nodiscard]] std::vector<std::pair<game::ObstacleBase*, game::SegmentBase*>> walls() const {
        std::vector<std::pair<game::ObstacleBase*, game::SegmentBase*>> found;
        for (const auto* list : {&spawner->Segments(), &spawner->SegmentsForCleanUp()}) {
            for (const auto& ref : *list) {
                game::SegmentBase* segment = ref.get();
                if (segment == nullptr) {
                    continue;
                }
                if (const auto* composite = dynamic_cast<const game::ManyInOneSegment*>(segment)) {
                    for (game::SegmentBase* piece : composite->SubSegments()) {
                        for (game::ObstacleBase* wall : piece->Obstacles) {
                            found.emplace_back(wall, piece);
                        }
                    }
                    continue;
                }
                for (game::ObstacleBase* wall : segment->Obstacles) {
                    // A bonus row carries a pick-up and nothing that can hurt the ship: nothing to avoid.
                    if (wall->hasProps() && wall->Props().ObstacleGFX != nullptr &&
                        wall->Gfx().CollidersFromLeftToRight().empty()) {
                        continue;
                    }
                    found.emplace_back(wall, segment);
                }
            }
        }
        return found;
    }

    // Steps a wall's gap along its motion as its frames will (speed, curve, and at a limit a bounce or, for a
    // scrolling platform, a wrap to the other edge), from where it is now.
    class GapStepper {
    public:
        GapStepper(const game::ObstacleBase& wall, double step)
            : wall_(wall),
              step_(static_cast<float>(step)),
              now_(wall.transform().localPosition().x),
              x_(now_),
              direction_(wall.Props().MovementDirection),
              moving_(wall.isActive() && wall.Props().MovementSpeed != 0.0f),
              wraps_(dynamic_cast<const game::ScrollingMultiPlatformObstacle*>(&wall) != nullptr) {}

        // Where the wall is along its line (local x) at the current step.
        [[nodiscard]] float localX() const { return x_; }

        // The gap's centre (world x) at the current step.
        [[nodiscard]] float centre() const {
            if (!moving_) {
                return wall_.transform().position().x;
            }
            return wall_.transform().position().x + (x_ - now_) * wall_.transform().right().x;
        }

        void advance() {
            if (!moving_) {
                return;
            }
            const game::ObstacleBaseProperties& p = wall_.Props();
            const float left = wall_.LeftMovementDistanceLimit();
            const float right = wall_.RightMovementDistanceLimit();
            const float origin = wall_.InitialLocalPosition().x;
            if (p.SpeedInterpolationCurve) {
                x_ += p.SpeedInterpolationCurve->EvaluateTravelDistance(
                    x_, left, right, p.MovementSpeed, direction_, step_, true, 0.0f, 0.0f, 1.0f);
            } else {
                x_ += p.MovementSpeed * direction_ * step_;
            }
            while (true) {
                const float delta = std::abs(x_ - origin);
                if (x_ > 0.0f && delta > right) {
                    if (wraps_) {
                        x_ = delta - right - left;
                    } else {
                        direction_ = -direction_;
                        x_ += (delta - right) * -2.0f;
                    }
                } else if (x_ < 0.0f && delta > left) {
                    if (wraps_) {
                        x_ = right - (delta - left);
                    } else {
                        direction_ = -direction_;
                        x_ += (delta - left) * 2.0f;
                    }
                } else {
                    break;
                }
            }
        }

    private:
        const game::ObstacleBase& wall_;
        float step_;
        float now_;
        float x_;
        float direction_;
        bool moving_;
        bool wraps_;
    };

    // A wall's motion stepped `ahead` seconds on.
    static GapStepper steppedAhead(const game::ObstacleBase& wall, double ahead, double step) {
        GapStepper gap(wall, step);
        const int steps = static_cast<int>(ahead / step + 0.5);
        for (int i = 0; i < steps; ++i) {
            gap.advance();
        }
        return gap;
    }

    // Where a wall will be along its line (local x) after `ahead` seconds.
    static float localXAfter(const game::ObstacleBase& wall, double ahead, double step) {
        return steppedAhead(wall, ahead, step).localX();
    }

    // Where a wall's gap will be (world x) after `ahead` seconds.
    static float gapCentreAfter(const game::ObstacleBase& wall, double ahead, double step) {
        return steppedAhead(wall, ahead, step).centre();
    }

    // Where a wall's gap will be at each of the next `frames` frames (the first: now).
    [[nodiscard]] std::vector<float> gapTrack(const game::ObstacleBase& wall, int frames) const {
        std::vector<float> track;
        GapStepper gap(wall, frameStep);
        for (int i = 0; i < frames; ++i) {
            track.push_back(gap.centre());
            gap.advance();
        }
        return track;
    }

    // The angle (degrees) a wall's pivot will have turned to after `ahead` seconds, stepped as its frames
    // will: speed, curve, and between its limits a reflection at each end.
    static float swingAfter(const game::ObstacleBase& wall, double ahead, double step) {
        game::ObstacleRotationProperties rotation = wall.Props().Rotation;
        float angle = wall.currentRotationAngle();
        if (!wall.isActive() || rotation.RotationSpeed < 0.01f) {
            return angle;
        }
        const float lo =
            rotation.IsRotationLimited ? rotation.MinRotationLimitAngle : rotation.InitialRotationZ;
        const float hi = rotation.IsRotationLimited
                             ? rotation.MaxRotationLimitAngle
                             : rotation.InitialRotationZ + rotation.RotationDirection * 360.0f;
        const int steps = static_cast<int>(ahead / step + 0.5);
        for (int i = 0; i < steps; ++i) {
            const float k = rotation.RotationSpeedInterpolationCurve
                                ? rotation.RotationSpeedInterpolationCurve->EvaluateRotationInterpolation(
                                      angle, lo, hi, rotation.IsRotationSpeedInterpolationCurveReversed)
                                : 1.0f;
            angle += k * rotation.RotationSpeed * rotation.RotationDirection * static_cast<float>(step);
            if (rotation.IsRotationLimited && lo == hi) {
                angle = lo;
            } else if (rotation.IsRotationLimited) {
                for (int bounce = 0; bounce < game::ObstacleBase::MaxReflections; ++bounce) {
                    if (angle < lo) {
                        angle = 2.0f * lo - angle;
                    } else if (angle > hi) {
                        angle = 2.0f * hi - angle;
                    } else {
                        break;
                    }
                    rotation.RotationDirection = -rotation.RotationDirection;
                }
            }
            angle = std::fmod(angle, 360.0f);
        }
        return angle;
    }

    // Where a point on a wall's line (its local x) is in the world with its pivot turned to `angle`.
    static glm::vec3 onLineAt(const game::ObstacleBase& wall, float localX, float angle) {
        glm::vec3 local = wall.transform().localPosition();
        local.x = localX;
        const engine::Transform* frame = wall.transform().parent();
        const engine::Transform* pivot = wall.RotationTransform();
        const glm::vec3 world = frame != nullptr ? frame->transformPoint(local) : local;
        if (pivot == nullptr) {
            return world;
        }
        const glm::vec3 turned =
            pivot->localPosition() + engine::Transform::fromEulerDegrees({0.0f, 0.0f, angle}) *
                                         (pivot->localScale() * pivot->inverseTransformPoint(world));
        return pivot->parent() != nullptr ? pivot->parent()->transformPoint(turned) : turned;
    }

    // A platform of a row as the pilot sees it: where its row's line crosses the ship's line, and whether
    // the ship's line is clear of the platform at a game time: its sideways motion and its row's swing
    // stepped ahead, the platform's reach across x at that tilt, the ship's hull and a margin apart. A
    // platform whose time is over (hidden) is no longer there; one not yet moving is nowhere to pass.
    testing_support::PilotObstacle platformAhead(const game::MultiPlatformObstacle& platform,
                                                 bool known) const {
        const float shipX = ship->transform().position().x;
        const glm::vec3 centre = platform.transform().position();
        const glm::vec3 along = onLineAt(platform, platform.transform().localPosition().x + 1.0f,
                                         platform.currentRotationAngle()) -
                                centre;
        const float crossing =
            std::abs(along.x) > 1.0e-4f ? centre.y + (shipX - centre.x) * along.y / along.x : centre.y;
        const float shake = platform.Props().IsShaking ? platform.Props().ShakeAmplitude : 0.0f;
        const float halfWidth = platform.halfObstacleWidth() + shake;
        const float halfThickness = platform.Gfx().GfxHalfHeight() + shake;
        const bool still =
            platform.Props().MovementSpeed == 0.0f && platform.Props().Rotation.RotationSpeed < 0.01f;
        return {crossing,
                {},
                0.0f,
                {},
                0,
                {},
                [&platform, shipX, halfWidth, halfThickness, known = known || still,
                 step = frameStep](double at) {
                    if (!known) {
                        return false;
                    }
                    const double ahead = at - engine::Time::time();
                    const float x = localXAfter(platform, ahead, step);
                    const float angle = swingAfter(platform, ahead, step);
                    const glm::vec3 c = onLineAt(platform, x, angle);
                    const glm::vec3 d = glm::normalize(onLineAt(platform, x + 1.0f, angle) - c);
                    const float reach = halfWidth * std::abs(d.x) + halfThickness * std::abs(d.y);
                    return std::abs(c.x - shipX) > reach + HULL + 0.12f;
                },
                !platform.Gfx().gameObject().activeInHierarchy()};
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
            if (const auto* platform = dynamic_cast<const game::MultiPlatformObstacle*>(wall)) {
                testing_support::PilotObstacle seen = platformAhead(*platform, known_);
                seen.y -= slide;
                known.push_back(std::move(seen));
                continue;
            }
            float y = wall->transform().position().y - slide;
            // A dash into a gravity field ends in its hole, though the wall's centre may have turned above
            // the field's dash position (which keeps the height the wall was built at).
            if (wall == ship->CurrentDashPosition()->RelatedObstacle) {
                y = std::min(y, ship->CurrentDashPosition()->Position.y);
            }
            std::function<double(double)> stayable;
            bool wayKnown = false;
            if (known_ && wall == ship->CurrentDashPosition()->RelatedObstacle) {
                stayable = leavable(*ship->CurrentDashPosition(), &wayKnown);
            }
            // A gap that is nowhere is no side of the ship either: a one-sided spear not yet known is not
            // passed.
            known.push_back({y,
                             [wall = wall, known_, step = frameStep](double at) {
                                 return known_ ? gapCentreAfter(*wall, at - engine::Time::time(), step)
                                               : std::numeric_limits<float>::quiet_NaN();
                             },
                             halfOpening(*wall) - HULL - shake - 0.12f,
                             known_ ? openTimes(*wall) : std::function<bool(double)>{},
                             openSide(*wall),
                             std::move(stayable),
                             {},
                             false,
                             wayKnown});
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
    // Each segment passed while flying: its name, the frame and where the ship was.
    std::vector<std::string> passed;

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
                return engine::Time::time() + (i - 1 - DEPARTURE_FRAMES) * frameStep;
            }
        }
        return std::numeric_limits<double>::infinity();
    }

    // A wall's gap as the pilot sees it, frame by frame from now.
    struct Passage {
        float y;
        std::vector<float> centre;
        float tolerance;
        int openSide;
        // When a gap that shuts on a cycle is open (game time), and the game time of the first frame.
        std::function<bool(double)> openAt;
        double since = 0.0;
        double step = 0.0;

        [[nodiscard]] bool clear(std::size_t frame, float x) const {
            if (openAt && !openAt(since + static_cast<double>(frame) * step)) {
                return false;
            }
            const float off = x - centre[std::min(frame, centre.size() - 1)];
            return openSide > 0   ? off >= -tolerance
                   : openSide < 0 ? off <= tolerance
                                  : std::abs(off) <= tolerance;
        }
    };

    [[nodiscard]] Passage passage(const game::ObstacleBase& wall, int frames) const {
        const float shake = wall.Props().IsShaking ? wall.Props().ShakeAmplitude : 0.0f;
        return {wall.transform().position().y,
                gapTrack(wall, frames),
                halfOpening(wall) - HULL - shake - 0.12f,
                openSide(wall),
                openTimes(wall),
                engine::Time::time(),
                frameStep};
    }

    // A gravity spear's hold as the pilot sees it: the spear's gap frame by frame, and the held ship's
    // drift toward the spear's side, which stops at the hole's reach.
    struct Hold {
        Passage spear;
        float drift;
        float reach;

        // Where the held ship is `frames` after it reached the spear's row (the drift starts once the dash's
        // last frame is over).
        [[nodiscard]] float heldX(float arrivedAt, int frames, float step) const {
            const auto drifted = static_cast<float>(std::max(frames - DRIFT_DELAY_FRAMES, 0));
            return std::clamp(arrivedAt + drift * step * drifted, -reach, reach);
        }
    };

    // A dash from one position of the chain to the next: the walls it crosses with the frames from a tap
    // until the ship is in each one's row, and the hold it ends in, if any (one of its walls). A dash
    // past a wall whose gap is nowhere yet cannot be planned: the chain ends before it.
    struct Hop {
        std::vector<Passage> walls;
        std::vector<int> reachFrames;
        std::optional<Hold> next;
        std::size_t holdRow = 0;  // the hold's own row among the walls
        bool known = true;
    };

    [[nodiscard]] std::optional<Hold> holdAt(const game::DashPositionBase& position, int frames) const {
        const auto* at = dynamic_cast<const game::SideGravitationDashPosition*>(&position);
        const auto* spear =
            at != nullptr ? dynamic_cast<const game::GravitySpearObstacle*>(at->RelatedObstacle) : nullptr;
        if (spear == nullptr || at->RelatedGravityObstacle() == nullptr || !spear->isActive()) {
            return {};
        }
        Passage track = passage(*spear, frames);
        const float drift = static_cast<float>(-track.openSide) * at->SideGravitationSpeed;
        return Hold{std::move(track), drift,
                    spear->HalfHoleWidth() + game::SideGravitationPlayerState::HOLE_EDGE_MARGIN};
    }

    [[nodiscard]] Hop hopBetween(const game::DashPositionBase& from, const game::DashPositionBase& to,
                                 int frames) const {
        Hop hop;
        const float low = from.Position.y;
        const float high = to.Position.y;
        const auto* nextSpear = dynamic_cast<const game::GravitySpearObstacle*>(to.RelatedObstacle);
        for (const auto& [wall, segment] : walls()) {
            const float y = wall->transform().position().y;
            if (wall == from.RelatedObstacle || !wall->hasProps() || wall->Props().ObstacleGFX == nullptr ||
                y <= low || y > high + 0.1f) {
                continue;
            }
            if (!wall->isActive() || segment->transform().position().y - segment->SegmentPosition.y > 0.05f) {
                hop.known = false;
                return hop;
            }
            hop.walls.push_back(passage(*wall, frames));
            const float speed = ship->GetDashSpeed(0.0f, std::min((y - low) / (high - low), 1.0f), false, 0);
            hop.reachFrames.push_back(static_cast<int>((y - low) / speed / frameStep + 0.5));
            if (wall == nextSpear) {
                hop.holdRow = hop.walls.size() - 1;
            }
        }
        hop.next = holdAt(to, frames);
        return hop;
    }

    // For a dash into a gravity spear's position: how long a ship arriving there at a game time (at its x
    // now) may stay before the spear reaches it, the ship drifting toward the spear's side all the while;
    // infinity when it can leave it in time on a way that goes on: through the walls up to the next
    // position, and, when that position holds the ship at a spear too, out of that hold in turn, and so on
    // along the queued positions until one that holds nothing. Empty for any other position.
    [[nodiscard]] std::function<double(double)> leavable(const game::DashPositionBase& target,
                                                         bool* wayKnown) const {
        const int frames = static_cast<int>((HOLD_HORIZON + 1.0) / frameStep);
        std::optional<Hold> first = holdAt(target, frames);
        if (!first) {
            return {};
        }
        // The chain of holds from the target on, and the dashes between.
        auto chain = std::make_shared<std::vector<Hold>>();
        auto hops = std::make_shared<std::vector<Hop>>();
        chain->push_back(std::move(*first));
        const game::DashPositionBase* at = &target;
        const auto& queued = spawner->PlayerDashPositions();
        for (std::size_t i = 0; i < queued.size() && queued[i] != nullptr; ++i) {
            Hop hop = hopBetween(*at, *queued[i], frames);
            const bool goesOn = hop.known && hop.next.has_value();
            if (goesOn) {
                chain->push_back(*hop.next);
            }
            hops->push_back(std::move(hop));
            if (!goesOn) {
                break;
            }
            at = queued[i].get();
        }
        // The way is in sight when the chain ends at a position that holds nothing, or when it holds three
        // spears in turn: holds that short are no place to wait for the walls' schedule (which the ship,
        // left off the centre line by the holds before, may not meet anyway).
        *wayKnown = (!hops->empty() && hops->back().known && !hops->back().next) || chain->size() >= 3;
        // The ship still drifts in the frame of the tap when it is held now.
        const float x0 = ship->transform().position().x +
                         (ship->IsDashing() ? 0.0f : ship->CurrentVelocity.x * static_cast<float>(frameStep));
        const double now = engine::Time::time();
        const double seconds = frameStep;
        return [this, chain, hops, x0, now, seconds, frames](double arrival) {
            const int arrived = static_cast<int>((arrival - now) / seconds + 0.5);
            std::set<std::tuple<std::size_t, int, int>> failed;
            // The way on must hold for a dash that arrives a frame or two off the prediction too.
            for (const int off : {0, -ARRIVAL_SLACK_FRAMES, ARRIVAL_SLACK_FRAMES}) {
                int lasts = 0;
                if (!leaves(*chain, *hops, 0, std::max(arrived + off, 0), x0, frames, failed, &lasts)) {
                    return lasts * seconds;
                }
            }
            return std::numeric_limits<double>::infinity();
        };
    }

    // Whether a ship that reaches hold `index` of the chain at frame `arrived` (at x) can leave it before
    // its spear reaches it, on a dash clear of the walls up to the next position and, if that holds the
    // ship too, out of that hold in turn. Beyond the pilot's horizon or the chain's known dashes it counts
    // as a way. `lasts` is told how many frames the hold leaves room; `failed` remembers the holds already
    // found closed.
    bool leaves(const std::vector<Hold>& chain, const std::vector<Hop>& hops, std::size_t index, int arrived,
                float x, int frames, std::set<std::tuple<std::size_t, int, int>>& failed, int* lasts) const {
        const auto key = std::make_tuple(index, arrived, static_cast<int>(std::lround(x * 100.0f)));
        if (failed.count(key) != 0) {
            return false;
        }
        const Hold& hold = chain[index];
        const auto step = static_cast<float>(frameStep);
        for (int k = 0; arrived + k + DEPARTURE_FRAMES + HOLD_MARGIN_FRAMES < frames; ++k) {
            // A dash started now must carry the ship out of the spear's row before the spear is there, with
            // a margin: the hold is still ahead, and a plan a frame off must not end in it.
            const int out = k + DEPARTURE_FRAMES + HOLD_MARGIN_FRAMES;
            if (!hold.spear.clear(static_cast<std::size_t>(arrived + out), hold.heldX(x, out, step))) {
                if (lasts != nullptr) {
                    *lasts = k;
                }
                failed.insert(key);
                return false;
            }
            if (index >= hops.size()) {
                return true;  // no position queued after it yet
            }
            if (k < SETTLE_FRAMES) {
                continue;  // the dash's effects fade before the ship can dash again
            }
            const Hop& hop = hops[index];
            if (!hop.known) {
                return true;
            }
            const float here = hold.heldX(x, k, step);
            bool through = true;
            // Clear with a margin on either side of the planned line, as the hold's own spear is.
            for (std::size_t i = 0; i < hop.walls.size() && through; ++i) {
                const auto at = static_cast<std::size_t>(arrived + k + 2 + hop.reachFrames[i]);
                through =
                    hop.walls[i].clear(at, here - PLAN_MARGIN) && hop.walls[i].clear(at, here + PLAN_MARGIN);
            }
            if (!through) {
                continue;
            }
            if (!hop.next) {
                return true;
            }
            const int next = arrived + k + 2 + hop.reachFrames[hop.holdRow];
            if (next + DEPARTURE_FRAMES >= frames ||
                leaves(chain, hops, index + 1, next, here, frames, failed, nullptr)) {
                return true;
            }
        }
        return true;  // room as far as the pilot looks
    }

    // Frames from a tap until the dash has carried the ship out of the spear's row.
    static constexpr int DEPARTURE_FRAMES = 3;
    // Frames a hold ahead must last beyond a planned departure.
    static constexpr int HOLD_MARGIN_FRAMES = 2;
    // How far off its planned line a ship may be at a wall of a way planned through holds ahead.
    static constexpr float PLAN_MARGIN = 0.05f;
    // Frames from reaching a spear's row until the held ship starts to drift.
    static constexpr int DRIFT_DELAY_FRAMES = 2;
    // Frames a dash into a hold may arrive off its predicted time.
    static constexpr int ARRIVAL_SLACK_FRAMES = 2;
    // Frames from a dash's end until the ship may dash again.
    static constexpr int SETTLE_FRAMES = 4;

    // The position the ship last reached, when, and how long it may stay.
    std::weak_ptr<game::DashPositionBase> resting_;
    testing_support::PilotRest rest_;
    bool holdKnown_ = false;

    void countCompleted(game::SegmentBase* segment, game::SegmentBase*) {
        if (completed_ == nullptr) {
            return;
        }
        ++*completed_;
        const glm::vec3 at = ship->transform().position();
        passed.push_back((segment != nullptr ? segment->gameObject().name() : std::string("?")) +
                         " at frame " + std::to_string(engine::Time::frameCount()) + ", x " +
                         std::to_string(at.x) + ", y " + std::to_string(at.y));
    }
    int* completed_ = nullptr;
};

}  // namespace leveltest
