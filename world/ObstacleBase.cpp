/*
 * Carries an obstacle from set-up to reuse. Init takes over the record and hangs the obstacle in a
 * pooled pivot and frame; PrepareForActivation then runs the motion backwards to find the start
 * that brings it to its target on time, and hides it. Activate starts a routine that makes up the
 * elapsed time, shows the renderers and calls OnActiveUpdate each frame until Deactivate clears
 * the flag. The record is live state: bounces and angle limits flip the directions stored in it.
 * ResetForReuse must run before another Init(properties), which keeps a record it already finds.
 */
#include "world/ObstacleBase.h"

#include "engine/GameObject.h"
#include "engine/LineRenderer.h"
#include "engine/Log.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/Tween.h"
#include "level/ManyInOneSegment.h"
#include "level/PoolManager.h"
#include "level/SegmentCacheController.h"
#include "run/AudioManager.h"
#include "run/EventsController.h"
#include "run/InterpolationCurve.h"
#include "run/Player.h"
#include "world/ComponentsInChildren.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// Shared by the renderer and particle fades, so that everything on the obstacle vanishes together.
constexpr float FadeSeconds = 2.0f;

glm::quat aboutForward(float degrees) {
    return engine::Transform::fromEulerDegrees({0.0f, 0.0f, degrees});
}

// The limits are sorted first because std::clamp needs its lower bound below the upper: limits of
// 30 and -30 turn 45 into 30. When stepped is false the angle passes through unchanged, so an
// obstacle that does not rotate may stand outside its limits.
float clampedIfLimited(float angle, const ObstacleRotationProperties& rotation, bool stepped) {
    if (stepped && rotation.IsRotationLimited) {
        return std::clamp(angle, std::min(rotation.MinRotationLimitAngle, rotation.MaxRotationLimitAngle),
                          std::max(rotation.MinRotationLimitAngle, rotation.MaxRotationLimitAngle));
    }
    return angle;
}

// Both the key for the pool and the name of the pivot object, so Spawn in InitializeRotationPoint
// must use this same string.
const std::string PIVOT_POOL = "Obstacle pivot";

// A pivot with its frame: the frame stays the pivot's only child while pooled.
engine::GameObject& makePivot() {
    engine::GameObject& pivot = engine::GameObject::create(PIVOT_POOL);
    engine::GameObject& frame = engine::GameObject::create("Obstacle frame");
    frame.transform().setParent(&pivot.transform(), false);
    return pivot;
}

}  // namespace

/* LIFE */

void ObstacleBase::Init(const ObstacleBaseProperties& properties) {
    // A record that is already in place wins and the argument is then ignored. The type test is
    // exact because a derived record taken over as the base kind would lose its own fields;
    // clone() keeps them.
    if (!props_) {
        if (typeid(properties) == typeid(ObstacleBaseProperties)) {
            adoptProps<ObstacleBaseProperties>(properties);
        } else {
            props_ = properties.clone();
        }
    }
    ObstacleGFXBase& gfx = Gfx();
    gfx.Obstacle = this;
    gfx.transform().setParent(&transform(), true);

    normalizedModificationDistance_ = 0.0f;
    initialHoleWidth_ = gfx.HoleWidth();
    // How much the hole can narrow: a width of 3 with a minimum of 1 gives 2. UpdateHoleWidth
    // divides by this.
    holeWidthModificationDistance_ = initialHoleWidth_ - props_->HoleWidthModificationMinValue;

    // One direction for each collider, since each bounces off its own shake range separately from
    // the others.
    currentShakeDirections_.assign(gfx.CollidersFromLeftToRight().size(), props_->ShakeStartDirection);
    // A cycle time of 0 would shake infinitely fast: such an obstacle does not shake.
    shakeCycleSpeed_ =
        props_->ShakeCycleTime > 0.0f ? props_->ShakeAmplitude * 2.0f / props_->ShakeCycleTime : 0.0f;

    // From here on the running angles live in these fields. The transforms are written from them
    // and not read back.
    currentRotationAngle_ = props_->Rotation.InitialRotationZ;
    currentGfxRotationAngle_ = props_->GfxRotation.InitialRotationZ;
    initialPartsRotationVectors_.clear();
    partsAngles_.clear();
    partsRotationCurvesY_.clear();
    if (const ObstacleGfxBaseProperties* gfxProps = gfx.Props()) {
        const auto& colliders = gfx.CollidersFromLeftToRight();
        for (std::size_t i = 0; i < gfxProps->GfxPartsRotations.size(); ++i) {
            // The rotation at index i belongs to the collider at index i, counted from the left.
            // at() throws when there are more part rotations than colliders, and the later loops
            // rely on that check when they index without one.
            initialPartsRotationVectors_.push_back(colliders.at(i)->transform().localEulerAngles());
            partsAngles_.push_back(gfxProps->GfxPartsRotations[i].InitialRotationZ);
            partsRotationCurvesY_.push_back(1.0f);
        }
    }
    // The rotation point, offset from the obstacle along its own right. It has to be taken before
    // Init() below, which uses it to place the pivot and moves the obstacle to another parent.
    rotationLocalPosition_ =
        transform().localPosition() +
        transform().right() * (props_->Rotation.NormalizedRotationPositionX * PlayfieldHalfWidth);
    Init();
}

// The order matters: the movement bounds come before the hole target, which divides by the limits,
// and before the speed cap, which sums them. The pivot comes last, because the positions stored
// here are those under the original parent.
void ObstacleBase::Init() {
    ownRenderers_.clear();
    ownParticleSystems_.clear();
    ownTrailRenderers_.clear();
    // The visual was made a child of this object in Init(properties), so its renderers, particles
    // and trails are collected as well.
    componentsInChildren(gameObject(), ownRenderers_);
    componentsInChildren(gameObject(), ownParticleSystems_);
    componentsInChildren(gameObject(), ownTrailRenderers_);
    relatedRenderers_.clear();
    relatedParticleSystems_.clear();

    initialPosition_ = transform().position();
    initialLocalPosition_ = transform().localPosition();
    CalculateMovementBounds();
    // A target given in the record is kept. Otherwise the ship's position at this moment is
    // written into the record, and later ship movement does not change it.
    if (!props_->NormalizedHoleTargetPositionX.has_value()) {
        props_->NormalizedHoleTargetPositionX = CalculateNormalizedHoleTargePosition();
    }
    CalculateTargetPositions();
    // A full sweep between the limits at constant speed takes at least 1/1.99 s.
    props_->MovementSpeed = std::min(props_->MovementSpeed, 1.99f * (leftLimit_ + rightLimit_));
    InitializeRotationPoint();
}

// Turns the ship's x into a signed fraction of the limit on that side. With both limits at 3, a
// ship at 1.5 gives 0.5, or -0.5 when the obstacle is reversed. Without a ship, or with one in the
// middle, the result is 0.
float ObstacleBase::CalculateNormalizedHoleTargePosition() const {
    const Player* ship = Player::Instance();
    float x = ship != nullptr ? ship->transform().position().x : 0.0f;
    if (props_->IsReversed) {
        x = -x;
    }
    if (x > 0.0f) {
        return x / rightLimit_;
    }
    if (x < 0.0f) {
        return x / leftLimit_;
    }
    return 0.0f;
}

void ObstacleBase::CalculateTargetPositions() {
    CalculateHoleTargetPosition();
    CalculateMoveTargetPosition();
}

// Builds the chain parent, pivot, frame, obstacle. Turning the pivot turns the frame, and with it
// the obstacle's whole path, about the rotation point, while the obstacle goes on moving in the
// frame's coordinates.
void ObstacleBase::InitializeRotationPoint() {
    engine::Transform* parent = transform().parent();
    // The pivot and its frame come from the pool (they go back when the obstacle goes): placed as new.
    engine::GameObject& pivot = PoolManager::Spawn(PIVOT_POOL, makePivot, glm::vec3(0.0f));
    engine::GameObject& frame = pivot.transform().child(0).gameObject();
    pivot.transform().setLocalScale(glm::vec3(1.0f));
    pivot.transform().setParent(parent, false);
    // The frame is first laid exactly over the parent's origin and only then hung on the pivot
    // with its place kept. Coordinates in the frame therefore equal those in the parent: with the
    // pivot at x 1, the frame sits at -1 under it and an obstacle at 2 still reads 2. Limits and
    // targets computed earlier stay valid.
    frame.transform().setParent(parent, false);
    pivot.transform().setLocalPosition(rotationLocalPosition_);
    frame.transform().setLocalPosition(glm::vec3(0.0f));
    frame.transform().setLocalRotation(glm::quat(1, 0, 0, 0));
    frame.transform().setLocalScale(glm::vec3(1.0f));
    frame.transform().setParent(&pivot.transform(), true);
    // Has to follow the placing of the frame and come before the pivot is turned below; otherwise
    // the obstacle's local position would no longer match initialLocalPosition_.
    transform().setParent(&frame.transform(), true);
    rotationTransform_ = &pivot.transform();
    segmentTransform_ = &frame.transform();

    const ObstacleRotationProperties& rotation = props_->Rotation;
    rotationTransform_->setLocalRotation(
        aboutForward(clampedIfLimited(currentRotationAngle_, rotation, rotation.RotationSpeed > 0.0f)));
    const ObstacleRotationProperties& gfxRotation = props_->GfxRotation;
    Gfx().transform().setLocalRotation(aboutForward(
        clampedIfLimited(currentGfxRotationAngle_, gfxRotation, gfxRotation.RotationSpeed > 0.0f)));
    if (const ObstacleGfxBaseProperties* gfxProps = Gfx().Props()) {
        const auto& colliders = Gfx().CollidersFromLeftToRight();
        // The part's angle is added to the Euler angles the collider had at Init, so a tilt it was
        // built with is kept. RotateObstacleGfxParts composes the rotation in the same way.
        for (std::size_t i = 0; i < partsAngles_.size(); ++i) {
            const ObstacleRotationProperties& part = gfxProps->GfxPartsRotations[i];
            const float angle = clampedIfLimited(partsAngles_[i], part, part.RotationSpeed > 0.0f);
            colliders[i]->transform().setLocalRotation(engine::Transform::fromEulerDegrees(
                glm::vec3(0.0f, 0.0f, angle) + initialPartsRotationVectors_[i]));
        }
    }
}

// The duration must be stored before ActivationInitialization, whose simulation reads it. The
// start time is what ActivationRoutine later measures its catch-up step from. The renderers stay
// off until that step is done.
void ObstacleBase::PrepareForActivation(float movementDuration) {
    obstacleMovementDuration_ = movementDuration;
    movementStartTime_ = engine::Time::time();
    ActivationInitialization();
    DisableAllRenderers();
}

void ObstacleBase::ActivationInitialization() {
    CalculateStartPositionBasedOnTimeSimulation();
}

// Average speed between two places given as curve positions, where 0 is the left limit and 1 the
// right. Without a curve it is the plain movement speed. Callers divide by the result, so they
// must test it for 0.
float ObstacleBase::legSpeed(float fromCurveX, float toCurveX) const {
    float speed = props_->MovementSpeed;
    if (props_->SpeedInterpolationCurve) {
        speed *=
            props_->SpeedInterpolationCurve->EvaluateAverageSpeed(fromCurveX, toCurveX, 0.0f, 0.0f, 1.0f);
    }
    return speed;
}

// Example: limits 3 and 3, speed 2, target 0, direction 1, duration 4. Backwards, the first leg
// runs from 0 to -3 in 1.5 s; the second, to 3, would take 3 s and end at 4.5 s, so the start lies
// within it. The remaining 2.5 s cover 5 units from -3, which gives x = 2. Played forwards from 2
// to the left, the obstacle turns at -3 and passes 0 after 4 s.
void ObstacleBase::CalculateStartPositionBasedOnTimeSimulation() {
    glm::vec3 p = moveTargetLocalPosition_;
    // MovementDirection is taken as the direction at the moment of arrival. Going back in time
    // means moving against it, and the last line negates once more to store the direction to start
    // with.
    float d = -props_->MovementDirection;
    float t = 0.0f;
    const float duration = obstacleMovementDuration_;
    const float L = leftLimit_;
    const float R = rightLimit_;
    // Runs the motion backwards from the move target, leg by leg between the limits, until the legs cover
    // the time to the ship's arrival; the start lies in the last leg and is found by bisection there.
    while (true) {
        float s = 0.0f;
        float from = 0.0f;
        float to = 0.0f;
        if (d > 0.0f) {
            s = R - p.x;
            from = curveX(p.x);
            to = 1.0f;
        } else {
            s = L + p.x;
            from = 0.0f;
            to = curveX(p.x);
        }
        float v = legSpeed(from, to);
        // An obstacle that does not move starts at its target. This also ends the loop when both
        // limits are 0: Init has then capped the speed to 0, and without that cap legs of no
        // length would never use up the duration.
        if (v == 0.0f) {
            break;
        }
        float tau = s / v;
        t += tau;
        const float x0 = p.x;
        p.x = p.x + s * d;
        // The whole leg fits in the time, so the motion turns at the limit and the next leg begins
        // there. A target lying on the limit just gives a first leg of 0 s.
        if (t <= duration) {
            CalculateStartPositionBasedOnTimeSimulationLimitReached(d, p);
            continue;
        }
        float lo = d > 0.0f ? x0 : -L;
        float hi = d > 0.0f ? R : x0;
        float e = t - duration;
        // Halves the last leg until its time fits. t always contains the time of the current trial
        // leg, so each try swaps the old tau for the new one. The step count ends the search even
        // when the tolerance is not met, and the last midpoint is then used.
        for (int step = 0; step <= START_BISECTION_STEPS; ++step) {
            if (e >= -START_TIME_TOLERANCE && e <= START_TIME_TOLERANCE) {
                break;
            }
            const float m = (lo + hi) * 0.5f;
            p.x = m;
            const float vm = d > 0.0f ? legSpeed(curveX(x0), curveX(m)) : legSpeed(curveX(m), curveX(x0));
            if (vm == 0.0f) {
                break;
            }
            const float tauM = std::abs(x0 - m) / vm;
            t = t - tau + tauM;
            tau = tauM;
            e = t - duration;
            // Positive e means the trial leg is too long. Moving right, a longer leg means a
            // larger x, so the upper bound comes down; moving left it means a smaller x, so the
            // lower bound goes up. Multiplying by d covers both cases.
            if (e * d > 0.0f) {
                hi = m;
            } else {
                lo = m;
            }
        }
        break;
    }
    transform().setLocalPosition(p);
    props_->MovementDirection = -d;
}

// Called once for each full leg that fits in the duration, with the position already at the limit.
// Here only the direction turns, and the next leg starts from the unchanged position.
void ObstacleBase::CalculateStartPositionBasedOnTimeSimulationLimitReached(
    float& currentDirection, glm::vec3& /*currentLocalPosition*/) {
    currentDirection = -currentDirection;
}

void ObstacleBase::Activate() {
    StartActivationRoutine();
}

// Deactivate leaves the handle set, so a further Activate does nothing until ResetForReuse clears
// it.
void ObstacleBase::StartActivationRoutine() {
    if (activationRoutine_.has_value()) {
        return;
    }
    activationRoutine_ = startRoutine(ActivationRoutine());
}

engine::Routine ObstacleBase::ActivationRoutine() {
    if (isActive_) {
        // Only reported: the routine carries on as usual afterwards.
        engine::Log::error("Activating obstacle that is already active");
    }
    isActive_ = true;
    // One catch-up step for all the time since the obstacle was placed at its start.
    OnActiveUpdate(static_cast<float>(engine::Time::time() - movementStartTime_));
    // The renderers come on one frame after the catch-up step, so the obstacle is not shown at its
    // starting place, which may be seconds behind.
    co_await engine::WaitFrame{};
    EnableAllRenderers();
    while (isActive_) {
        OnActiveUpdate(engine::Time::smoothDeltaTime());
        co_await engine::WaitFrame{};
    }
}

// Does not stop the routine itself. The routine sees the flag when it next resumes and ends
// without another step.
void ObstacleBase::Deactivate() {
    isActive_ = false;
}

// Gives things back from the inside out: the visual, then the pivot with its frame, then the
// obstacle. ReleaseObstacle has to be last because the lines before it still use this object's
// fields. An obstacle that never got a pivot skips that part.
void ObstacleBase::DestroySelf() {
    if (props_ && props_->ObstacleGFX != nullptr) {
        props_->ObstacleGFX->DestroySelf();
        props_->ObstacleGFX = nullptr;
    }
    Deactivate();
    if (rotationTransform_ != nullptr) {
        // The obstacle leaves its pivot for the segment, and the pivot goes back to the pool.
        engine::GameObject& pivot = rotationTransform_->gameObject();
        // Must come before Despawn, or the obstacle would go into the pool as a child of the
        // frame.
        transform().setParent(rotationTransform_->parent(), true);
        rotationTransform_ = nullptr;
        segmentTransform_ = nullptr;
        PoolManager::Despawn(pivot);
    }
    SegmentCacheController::ReleaseObstacle(*this);
}

// Puts back the state of a new obstacle. Moving the record to spareProps_ leaves props_ empty,
// which is what makes the next Init take a new record. A field that changes during an obstacle's
// life has to be reset here too, or it leaks into the next use.
void ObstacleBase::ResetForReuse() {
    if (props_) {
        spareProps_ = std::move(props_);
    }
    Segment = nullptr;
    DashPositionBeforeObstacle = nullptr;
    initialPosition_ = glm::vec3(0.0f);
    initialLocalPosition_ = glm::vec3(0.0f);
    holeTargetPosition_ = glm::vec3(0.0f);
    holeTargetLocalPosition_ = glm::vec3(0.0f);
    moveTargetPosition_ = glm::vec3(0.0f);
    moveTargetLocalPosition_ = glm::vec3(0.0f);
    leftLimit_ = 0.0f;
    rightLimit_ = 0.0f;
    obstacleMovementDuration_ = 0.0f;
    movementStartTime_ = 0.0;
    isActive_ = false;
    hasPlayerEnteredSegment_ = false;
    currentShakeDirections_.clear();
    shakeCycleSpeed_ = 0.0f;
    rotationLocalPosition_ = glm::vec3(0.0f);
    rotationTransform_ = nullptr;
    segmentTransform_ = nullptr;
    activationRoutine_.reset();
    isSegmentMovementCompleted_ = false;
    obstacleMaxHalfHeight_ = 0.0f;
    currentRotationAngle_ = 0.0f;
    currentGfxRotationAngle_ = 0.0f;
    initialPartsRotationVectors_.clear();
    partsAngles_.clear();
    // A factor, so its neutral value is 1: at 0 a visual without a curve would never turn.
    gfxRotationCurveY_ = 1.0f;
    partsRotationCurvesY_.clear();
    initialHoleWidth_ = 0.0f;
    holeWidthModificationDistance_ = 0.0f;
    normalizedModificationDistance_ = 0.0f;
    modifyHoleWidthOverTimeEnabled_ = false;
    modifyHoleWidthStartTime_ = 0.0;
    // GetDirectSegment caches its answer, so a value left here would tie the reused obstacle to
    // its former segment.
    directSegment_ = nullptr;
    ownRenderers_.clear();
    relatedRenderers_.clear();
    ownParticleSystems_.clear();
    relatedParticleSystems_.clear();
    ownTrailRenderers_.clear();
}

void ObstacleBase::LeaveScreenDownwards() {
    startRoutine(LeaveScreenDownwardsRoutine());
}

engine::Routine ObstacleBase::LeaveScreenDownwardsRoutine() {
    const double stopTime = engine::Time::time() + LEAVE_SCREEN_MOVEMENT_DURATION;
    co_await engine::WaitFrame{};
    while (true) {
        // Moved in world space, so that it goes straight down even when the pivot is turned.
        transform().setPosition(
            transform().position() -
            glm::vec3(0.0f, LEAVE_SCREEN_MOVEMENT_SPEED * engine::Time::smoothDeltaTime(), 0.0f));
        if (engine::Time::time() >= stopTime) {
            co_return;
        }
        co_await engine::WaitFrame{};
    }
}

// The audio manager is told once in an obstacle's life, however often this is called;
// ResetForReuse clears the flag.
void ObstacleBase::OnPlayerEnteredSegment() {
    if (hasPlayerEnteredSegment_) {
        return;
    }
    hasPlayerEnteredSegment_ = true;
    AudioManager::Get().OnSegmentNotifiedObstaclesPlayerHasEntered(GetDirectSegment());
}

// Looked up once and then cached. If no piece lists the obstacle, the composite itself is the
// answer. With no Segment set the result is null and the search is made again at the next call.
SegmentBase* ObstacleBase::GetDirectSegment() {
    if (directSegment_ == nullptr) {
        directSegment_ = Segment;
        // A composite's obstacle belongs to the piece whose list holds it: its sounds go with that piece.
        if (const auto* composite = dynamic_cast<const ManyInOneSegment*>(Segment)) {
            for (SegmentBase* piece : composite->SubSegments()) {
                if (std::find(piece->Obstacles.begin(), piece->Obstacles.end(), this) !=
                    piece->Obstacles.end()) {
                    directSegment_ = piece;
                    break;
                }
            }
        }
    }
    return directSegment_;
}

// The time is stamped when narrowing is switched on so that UpdateHoleWidth can leave out the time
// before it.
void ObstacleBase::setModifyHoleWidthOverTimeEnabled(bool enabled) {
    if (enabled) {
        modifyHoleWidthStartTime_ = engine::Time::time();
    }
    modifyHoleWidthOverTimeEnabled_ = enabled;
}

void ObstacleBase::onEnable() {
    EventsController::OnGameStateUpdated.add(this, &ObstacleBase::OnGameStateUpdated);
}

// Has to mirror onEnable, since the event was given this object's pointer and would otherwise keep
// calling it.
void ObstacleBase::onDisable() {
    EventsController::OnGameStateUpdated.remove(this, &ObstacleBase::OnGameStateUpdated);
}

// At game over the obstacle stops where it is and fades. It is not destroyed or released here.
void ObstacleBase::OnGameStateUpdated(GameState /*previousGameState*/, GameState newGameState) {
    if (newGameState == GameState::GameOver) {
        Deactivate();
        FadeAllRenderers();
    }
}

/* RENDERERS */

void ObstacleBase::DisableAllRenderers() {
    for (engine::Renderer* r : ownRenderers_) {
        r->setEnabled(false);
    }
    for (engine::Renderer* r : relatedRenderers_) {
        r->setEnabled(false);
    }
}

// Switches on every collected renderer, including any that were already off before
// DisableAllRenderers.
void ObstacleBase::EnableAllRenderers() {
    for (engine::Renderer* r : ownRenderers_) {
        r->setEnabled(true);
    }
    for (engine::Renderer* r : relatedRenderers_) {
        r->setEnabled(true);
    }
}

// Handles sprites and lines. A renderer of another kind is left as it is.
void ObstacleBase::FadeRenderer(engine::Renderer& renderer) {
    if (auto* sprite = dynamic_cast<engine::SpriteRenderer*>(&renderer)) {
        engine::tween::colourOf(
            engine::WeakObject(sprite->gameObject()), [sprite] { return sprite->color(); },
            [sprite](engine::Colour c) { sprite->setColor(c); }, engine::Colour{0, 0, 0, 0}, true,
            FadeSeconds);
    } else if (auto* line = dynamic_cast<engine::LineRenderer*>(&renderer)) {
        // The colours are captured once at the start. Each tween step scales these originals, so
        // the two ends keep their proportion: alphas of 0.8 and 0.4 are 0.4 and 0.2 halfway.
        // Scaling the current colour instead would compound from step to step.
        const engine::Colour start = line->startColor();
        const engine::Colour end = line->endColor();
        engine::tween::value(1.0f, 0.0f, FadeSeconds, [line, start, end](float alpha) {
            line->setStartColor(engine::Colour{start.r, start.g, start.b, start.a * alpha});
            line->setEndColor(engine::Colour{end.r, end.g, end.b, end.a * alpha});
        })->setTarget(line->gameObject());
    }
}

void ObstacleBase::FadeAllRenderers() {
    for (engine::Renderer* r : ownRenderers_) {
        FadeRenderer(*r);
    }
    for (engine::Renderer* r : relatedRenderers_) {
        FadeRenderer(*r);
    }
    const auto fadeParticles = [](engine::ParticleSystem* particles) {
        engine::tween::colourOf(
            engine::WeakObject(particles->gameObject()),
            [particles] { return particles->startColor.color(); },
            [particles](engine::Colour c) { particles->startColor = engine::MinMaxColor(c); },
            engine::Colour{0, 0, 0, 0}, true, FadeSeconds);
    };
    std::for_each(ownParticleSystems_.begin(), ownParticleSystems_.end(), fadeParticles);
    std::for_each(relatedParticleSystems_.begin(), relatedParticleSystems_.end(), fadeParticles);
}

/* PER FRAME */

void ObstacleBase::OnActiveUpdate(float deltaTime) {
    // Movement goes first because RotateObstacleGfx reads the new x, and the movement direction
    // that a bounce may just have flipped.
    MoveObstacle(deltaTime);
    UpdateHoleWidth(deltaTime);
    ShakeObstacle(deltaTime);
    RotateObstacle(deltaTime);
}

void ObstacleBase::MoveObstacle(float deltaTime) {
    if (props_->MovementSpeed == 0.0f) {
        return;
    }
    glm::vec3 p = transform().localPosition();
    if (props_->SpeedInterpolationCurve) {
        p.x += props_->SpeedInterpolationCurve->EvaluateTravelDistance(
            p.x, leftLimit_, rightLimit_, props_->MovementSpeed, props_->MovementDirection, deltaTime, true,
            0.0f, 0.0f, 1.0f);
    } else {
        p.x += props_->MovementSpeed * props_->MovementDirection * deltaTime;
    }
    // A long step (the catch-up step) may bounce several times.
    while (true) {
        // The limits are distances from the initial local position; the sign of x only picks the
        // side. With that position at 0, limits of 3 and a step ending at 10, the right limit
        // folds it to -4 and the left one to -2. The direction has then flipped twice and two
        // sounds have been played.
        const float delta = glm::distance(initialLocalPosition_, p);
        if (p.x > 0.0f && delta > rightLimit_) {
            MoveObstacleRightLimitReached(delta, p);
        } else if (p.x < 0.0f && delta > leftLimit_) {
            MoveObstacleLeftLimitReached(delta, p);
        } else {
            break;
        }
    }
    transform().setLocalPosition(p);
}

// Mirrors the overshoot back inside: at a limit of 3, an x of 3.4 becomes 2.6. No travel is lost
// at the turn, which keeps the motion in step with the simulated arrival time.
void ObstacleBase::MoveObstacleRightLimitReached(float distanceFromCenter, glm::vec3& newLocalPosition) {
    AudioManager::Get().PlayObstacleChangeDirection(this);
    props_->MovementDirection = -props_->MovementDirection;
    newLocalPosition.x += (distanceFromCenter - rightLimit_) * -2.0f;
}

void ObstacleBase::MoveObstacleLeftLimitReached(float distanceFromCenter, glm::vec3& newLocalPosition) {
    AudioManager::Get().PlayObstacleChangeDirection(this);
    props_->MovementDirection = -props_->MovementDirection;
    newLocalPosition.x += (distanceFromCenter - leftLimit_) * 2.0f;
}

void ObstacleBase::UpdateHoleWidth(float deltaTime) {
    // The catch-up step can cover seconds from before narrowing was switched on. With a deltaTime
    // of 3 s and narrowing enabled 0.5 s ago, only 0.5 s counts.
    const float step =
        std::min(deltaTime, static_cast<float>(engine::Time::time() - modifyHoleWidthStartTime_));
    // Equal (or inverted) widths leave nothing to shrink: the hole keeps its width.
    if (!props_->ModifyHoleWidthOverTime || !modifyHoleWidthOverTimeEnabled_ ||
        holeWidthModificationDistance_ <= 0.0f) {
        return;
    }
    // Progress is kept as a fraction of the whole distance. From a width of 3 to 1 at 0.5 per
    // second, 2 s give 0.5 and, without a curve, a width of 2.
    normalizedModificationDistance_ +=
        step * props_->HoleWidthModificationValuePerSecond / holeWidthModificationDistance_;
    const float progress = normalizedModificationDistance_;
    const float f = std::clamp(props_->ModifyHoleWidthOverTimeCurve
                                   ? props_->ModifyHoleWidthOverTimeCurve->Evaluate(progress, false)
                                   : progress,
                               0.0f, 1.0f);
    ObstacleGFXBase& gfx = Gfx();
    gfx.setHoleWidth(initialHoleWidth_ + (-holeWidthModificationDistance_) * f);
    // The end is judged by the progress, not by the curve's value. Switching the flag off here
    // keeps the closing sound from playing again in the next frame.
    if (normalizedModificationDistance_ >= 1.0f) {
        modifyHoleWidthOverTimeEnabled_ = false;
        AudioManager::Get().PlayObstacleClosing(this);
    }
    gfx.CacheInitialColliderPositions();
}

// Returns whether the colliders were shaken. A record that narrows its hole does not shake at all,
// even while the narrowing is switched off.
bool ObstacleBase::ShakeObstacle(float deltaTime) {
    if (!props_->IsShaking || props_->ModifyHoleWidthOverTime) {
        return false;
    }
    const float amplitude = props_->ShakeAmplitude;
    if (amplitude <= 0.0f || shakeCycleSpeed_ <= 0.0f) {
        return false;  // nothing to swing within
    }
    ObstacleGFXBase& gfx = Gfx();
    const auto& colliders = gfx.CollidersFromLeftToRight();
    const auto& rests = gfx.InitialLocalPositionOfCollidersFromLeftToRight();
    const int axis = props_->ShakeDirection == ShakeDirection::Horizontal ? 0 : 1;
    for (std::size_t i = 0; i < colliders.size(); ++i) {
        const glm::vec3 r = rests[i];
        glm::vec3 p = colliders[i]->transform().localPosition();
        float& s = currentShakeDirections_[i];
        if (props_->ShakeCurve) {
            p[axis] += props_->ShakeCurve->EvaluateTravelDistance(p[axis] - r[axis], amplitude, amplitude,
                                                                  shakeCycleSpeed_, s, deltaTime, true, 0.0f,
                                                                  0.0f, 1.0f);
        } else {
            // The speed covers the range from one end to the other in one cycle time: an amplitude
            // of 0.5 and a cycle of 2 s give 0.5 units per second.
            p[axis] += shakeCycleSpeed_ * s * deltaTime;
        }
        // Throws a collider that left its range back towards its rest position by twice the
        // overshoot: at an amplitude of 0.5, a distance of 0.7 becomes 0.3. The distance exceeds a
        // positive amplitude here, so normalize never gets a zero vector. The count bounds the
        // work of a long step.
        for (int bounce = 0; bounce < MaxReflections; ++bounce) {
            const float distance = glm::distance(r, p);
            if (distance <= amplitude) {
                break;
            }
            s = -s;
            p += glm::normalize(r - p) * (distance - amplitude) * 2.0f;
            AudioManager::Get().PlayObstacleChangeDirection(this);
        }
        colliders[i]->transform().setLocalPosition(p);
    }
    return true;
}

// Mirrors the angle back between the limits and flips the direction each time: between -30 and 30,
// an angle of 37 becomes 23. Both are changed in place, and the number of reflections is returned
// so that the caller can play sounds. minAngle must lie below maxAngle.
int ObstacleBase::reflectLimited(float& angle, float& direction, float minAngle, float maxAngle) {
    int reflections = 0;
    angle = std::fmod(angle, 360.0f);
    while (true) {
        if (angle < minAngle) {
            angle = 2.0f * minAngle - angle;
        } else if (angle > maxAngle) {
            angle = 2.0f * maxAngle - angle;
        } else {
            break;
        }
        direction = -direction;
        ++reflections;
        angle = std::fmod(angle, 360.0f);
        if (reflections >= MaxReflections) {
            // Limits beyond +-180 make the wrap undo each reflection: hold the angle at the nearer limit.
            angle = std::clamp(angle, minAngle, maxAngle);
            break;
        }
    }
    return reflections;
}

void ObstacleBase::RotateObstacle(float deltaTime) {
    RotateObstacleGfx(deltaTime);
    RotateObstacleGfxParts(deltaTime);
    RotateObstacleMain(deltaTime);
}

// The range over which a rotation curve is read. Without limits it is one full turn from the
// initial angle in the direction of rotation, so the second value may be the smaller one: from 10
// with direction -1 it runs from 10 to -350.
void ObstacleBase::SetLimitAngles(float& minLimitAngle, float& maxLimitAngle) const {
    const ObstacleRotationProperties& rotation = props_->Rotation;
    if (rotation.IsRotationLimited) {
        minLimitAngle = rotation.MinRotationLimitAngle;
        maxLimitAngle = rotation.MaxRotationLimitAngle;
    } else {
        minLimitAngle = rotation.InitialRotationZ;
        maxLimitAngle = rotation.InitialRotationZ + rotation.RotationDirection * 360.0f;
    }
}

void ObstacleBase::RotateObstacleMain(float deltaTime) {
    // A reference on purpose: reflectLimited flips RotationDirection in the record, and the next
    // frame has to continue from the flipped value.
    ObstacleRotationProperties& rotation = props_->Rotation;
    // GetMaxRotationAngle uses the same threshold to treat an obstacle as still, so the two must
    // be changed together.
    if (rotation.RotationSpeed < 0.01f) {
        return;
    }
    float k = 1.0f;
    if (rotation.RotationSpeedInterpolationCurve) {
        float lo = 0.0f;
        float hi = 0.0f;
        SetLimitAngles(lo, hi);
        k = rotation.RotationSpeedInterpolationCurve->EvaluateRotationInterpolation(
            currentRotationAngle_, lo, hi, rotation.IsRotationSpeedInterpolationCurveReversed);
    }
    float a = currentRotationAngle_ + k * rotation.RotationSpeed * rotation.RotationDirection * deltaTime;
    if (rotation.IsRotationLimited) {
        // Equal limits are handled apart because reflection cannot settle between them: at 20, an
        // angle of 25 would go to 15, back to 25, and so on up to the cap.
        if (rotation.MinRotationLimitAngle == rotation.MaxRotationLimitAngle) {
            a = rotation.MinRotationLimitAngle;
        } else {
            const int reflections =
                reflectLimited(a, rotation.RotationDirection, rotation.MinRotationLimitAngle,
                               rotation.MaxRotationLimitAngle);
            for (int i = 0; i < reflections; ++i) {
                AudioManager::Get().PlayObstacleChangeRotation(this);
            }
        }
    }
    // fmod keeps the sign, so the angle stays between -360 and 360: 370 becomes 10 and -370
    // becomes -10.
    a = std::fmod(a, 360.0f);
    currentRotationAngle_ = a;
    // There is no pivot before set-up or after DestroySelf; the angle itself still advances.
    if (rotationTransform_ != nullptr) {
        rotationTransform_->setLocalRotation(aboutForward(a));
    }
}

void ObstacleBase::RotateObstacleGfx(float deltaTime) {
    ObstacleRotationProperties& rotation = props_->GfxRotation;
    if (rotation.RotationSpeed == 0.0f) {
        return;
    }
    // Unlike the other two rotations, this curve is read by where the obstacle stands between its
    // movement limits, not by an angle.
    if (rotation.RotationSpeedInterpolationCurve) {
        gfxRotationCurveY_ = rotation.RotationSpeedInterpolationCurve->EvaluateMovementInterpolation(
            transform().localPosition().x, leftLimit_, rightLimit_,
            rotation.IsRotationSpeedInterpolationCurveReversed);
    }
    float step = rotation.RotationSpeed * rotation.RotationDirection * gfxRotationCurveY_ * deltaTime;
    // With this set, the visual turns the other way after every bounce, as a rolling wheel would.
    // The stored RotationDirection is not touched by it.
    if (props_->IsGfxRotationDirectionBoundToMovementDirection) {
        step *= props_->MovementDirection;
    }
    currentGfxRotationAngle_ += step;
    if (rotation.IsRotationLimited) {
        if (rotation.MinRotationLimitAngle == rotation.MaxRotationLimitAngle) {
            currentGfxRotationAngle_ = rotation.MinRotationLimitAngle;
        } else {
            reflectLimited(currentGfxRotationAngle_, rotation.RotationDirection,
                           rotation.MinRotationLimitAngle, rotation.MaxRotationLimitAngle);
        }
    }
    // Unlimited, the visual's angle is not wrapped.
    Gfx().transform().setLocalRotation(aboutForward(currentGfxRotationAngle_));
}

void ObstacleBase::RotateObstacleGfxParts(float deltaTime) {
    ObstacleGfxBaseProperties* gfxProps = Gfx().Props();
    if (gfxProps == nullptr) {
        return;
    }
    const auto& colliders = Gfx().CollidersFromLeftToRight();
    for (std::size_t i = 0; i < partsAngles_.size() && i < gfxProps->GfxPartsRotations.size(); ++i) {
        ObstacleRotationProperties& part = gfxProps->GfxPartsRotations[i];
        float& angle = partsAngles_[i];
        if (part.RotationSpeedInterpolationCurve) {
            // Scaled by the angle's place between the pivot's limits, not the part's own.
            float lo = 0.0f;
            float hi = 0.0f;
            SetLimitAngles(lo, hi);
            partsRotationCurvesY_[i] = part.RotationSpeedInterpolationCurve->EvaluateRotationInterpolation(
                angle, lo, hi, part.IsRotationSpeedInterpolationCurveReversed);
        }
        // Without a curve the factor keeps the 1 it got in Init. A part with a speed of 0 keeps
        // its angle but is still written to its transform each frame.
        angle += part.RotationDirection * part.RotationSpeed * partsRotationCurvesY_[i] * deltaTime;
        if (part.IsRotationLimited) {
            if (part.MinRotationLimitAngle == part.MaxRotationLimitAngle) {
                angle = part.MinRotationLimitAngle;
            } else {
                reflectLimited(angle, part.RotationDirection, part.MinRotationLimitAngle,
                               part.MaxRotationLimitAngle);
            }
        }
        angle = std::fmod(angle, 360.0f);
        colliders[i]->transform().setLocalRotation(engine::Transform::fromEulerDegrees(
            glm::vec3(0.0f, 0.0f, angle) + initialPartsRotationVectors_[i]));
    }
}

/* HEIGHT */

float ObstacleBase::GetObstacleMaxHalfHeight() {
    // 0 stands for not yet computed. Once known, the value stays until ResetForReuse, so later
    // changes to the limits or the shaking do not alter it.
    if (obstacleMaxHalfHeight_ == 0.0f) {
        obstacleMaxHalfHeight_ = GetDistanceFromCenterToBottomOfTheGfx();
    }
    return obstacleMaxHalfHeight_;
}

// The largest tilt to reckon with: the initial angle for a still obstacle, or the larger limit
// when both are set and not 0, so -20 and 45 give 45. In the remaining cases it is 90, and nothing
// above 90 is returned.
float ObstacleBase::GetMaxRotationAngle() const {
    const ObstacleRotationProperties& rotation = props_->Rotation;
    float m = 0.0f;
    if (rotation.RotationSpeed < 0.01f) {
        m = std::abs(rotation.InitialRotationZ);
    } else if (rotation.IsRotationLimited && rotation.MinRotationLimitAngle != 0.0f &&
               rotation.MaxRotationLimitAngle != 0.0f) {
        m = std::max(std::abs(rotation.MinRotationLimitAngle), std::abs(rotation.MaxRotationLimitAngle));
    } else {
        m = 90.0f;
    }
    return std::clamp(m, 0.0f, 90.0f);
}

float ObstacleBase::GetDistanceFromCenterToBottomOfTheGfx() {
    const ObstacleGFXBase& gfx = Gfx();
    // The horizontal reach is measured from the rotation point, so the point's offset and the
    // farther movement limit are added to the visual's half width.
    float h = gfx.GfxHalfWidth() +
              std::abs(props_->Rotation.NormalizedRotationPositionX) * PlayfieldHalfWidth +
              std::max(leftLimit_, rightLimit_);
    float v = gfx.GfxHalfHeight();
    if (props_->IsShaking) {
        // Shaking widens the reach on both axes, whatever ShakeDirection says, scaled with the
        // visual.
        const glm::vec3 scale = gfx.transform().localScale();
        h += props_->ShakeAmplitude * 0.5f * scale.x;
        v += props_->ShakeAmplitude * 0.5f * scale.y;
    }
    return GetDistanceFromCenterToBottomOfTheGfx(GetMaxRotationAngle(), h, v);
}

// Height of the visual's far corner after turning by the given degrees. The corner lies at
// distance r and already stands alpha above the horizontal. With 4 across and 3 up, r is 5 and
// alpha about 36.87: a turn of 0 gives 3, the vertical side, and a turn of 90 gives 4, the
// horizontal one.
float ObstacleBase::GetDistanceFromCenterToBottomOfTheGfx(float maxRotationAngle, float horizontalCathetus,
                                                          float verticalCathetus) {
    const float r = std::sqrt(horizontalCathetus * horizontalCathetus + verticalCathetus * verticalCathetus);
    // With no extent at all the division below would be 0 by 0.
    if (r == 0.0f) {
        return 0.0f;
    }
    const float alpha = glm::degrees(std::acos(horizontalCathetus / r));
    return r * std::cos(glm::radians(90.0f - maxRotationAngle - alpha));
}

}  // namespace game
