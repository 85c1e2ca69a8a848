/*
 * Gives one stretch of a run its obstacles' parameters, dash positions, activation timing, sounds
 * and removal. Init draws the obstacle count, lets InstantiateObstacles lay out the obstacles and
 * starts the routines that bring the segment into place. During layout the Fill helpers turn
 * tuning fields into per-obstacle records, through one interpolation over the obstacle index,
 * while each new dash position is also handed to the SegmentSpawner for the next segment to start
 * from. Activate then walks obstacles and dash positions together to tell each obstacle when the
 * ship should arrive. Removing the last obstacle releases the segment to the cache, and
 * ResetForReuse clears it for another Init.
 */
#include "level/SegmentBase.h"

#include "engine/BlockStore.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "level/SegmentCacheController.h"
#include "level/SegmentSpawner.h"
#include "run/AudioManager.h"
#include "run/CameraController.h"
#include "run/Extensions.h"
#include "run/GameController.h"
#include "run/InterpolationCurve.h"
#include "run/Player.h"
#include "world/ObstacleBase.h"
#include "world/ObstacleGFXBase.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace game {

namespace {

// Each call advances the random stream shared by the game, so adding, dropping or reordering a
// draw changes the values drawn after it.
float uniform(float min, float max) {
    return engine::Random::game().range(min, max);
}

// [min, max], both ends included.
int uniformInclusive(int min, int max) {
    // The upper bound passed to range is exclusive, hence the + 1: limits 3 and 5 ask for range(3,
    // 6) and yield 3, 4 or 5. Limits in the wrong order give min without a draw.
    return max < min ? min : engine::Random::game().range(min, max + 1);
}

// Without a GameController the game counts as still running, so segments work without one.
bool isGameOver() {
    const GameController* game = GameController::Instance();
    return game != nullptr && game->gameState() == GameState::GameOver;
}

// The UnchangedOrReversed case tosses a coin on each call, so a caller that needs one stable
// answer must store it, as the obstacle records do. A value outside the enum throws instead of
// passing for one of the cases.
bool curveReversed(InterpolationCurveType type) {
    switch (type) {
        case InterpolationCurveType::Unchanged:
            return false;
        case InterpolationCurveType::Reversed:
            return true;
        case InterpolationCurveType::UnchangedOrReversed:
            return Extensions::GetBoolRandomValue();
    }
    throw std::invalid_argument("Unknown SpeedInterpolationCurveType " +
                                std::to_string(static_cast<int>(type)));
}

// A time that a dash divides by: a speed that is not a positive number would give an endless or negative
// time, so such a stretch counts as instantaneous.
float timeOver(float distance, float speed) {
    // Written as a negated comparison so that a NaN speed also ends here; speed <= 0.0f would let
    // it through.
    if (!(speed > 0.0f) || !std::isfinite(speed)) {
        return 0.0f;
    }
    const float t = distance / speed;
    return std::isfinite(t) ? t : 0.0f;
}

// The fraction of a dash's span covered, kept in [0, 1] so the dash curve is read inside its range.
float fraction(float part, float span) {
    // An empty, negative or NaN span counts as fully covered, which also keeps the division below
    // away from zero.
    if (!(span > 0.0f)) {
        return 1.0f;
    }
    return std::clamp(part / span, 0.0f, 1.0f);
}

// An empty key list becomes a null pointer, which callers read as "no curve":
// CalculateFloatPropertyInterpolatedValue, for one, falls back to its peak-height interpolation.
CurvePtr makeCurve(const engine::Curve& keys) {
    if (keys.empty()) {
        return nullptr;
    }
    return std::make_shared<const InterpolationCurve>(keys);
}

}  // namespace

/* TYPES */

void registerSegmentEnums(engine::TypeRegistry& types) {
    // The strings are the names the type registry knows these values by, so renaming one breaks
    // any content that refers to it by name, while the C++ enumerator can be renamed freely.
    types.enumeration<MovementDirection>(
        "MovementDirection", {{"Right", MovementDirection::Right}, {"Left", MovementDirection::Left}});
    types.enumeration<RotationDirection>("RotationDirection",
                                         {{"Clockwise", RotationDirection::Clockwise},
                                          {"AntiClockwise", RotationDirection::AntiClockwise},
                                          {"Random", RotationDirection::Random}});
    types.enumeration<InterpolationCurveType>(
        "InterpolationCurveType", {{"Unchanged", InterpolationCurveType::Unchanged},
                                   {"Reversed", InterpolationCurveType::Reversed},
                                   {"UnchangedOrReversed", InterpolationCurveType::UnchangedOrReversed}});
    types.enumeration<ShakeDirection>("ShakeDirection", {{"Horizontal", ShakeDirection::Horizontal},
                                                         {"Vertical", ShakeDirection::Vertical}});
    types.enumeration<SegmentCenteringType>(
        "SegmentCenteringType", {{"CenterHole", SegmentCenteringType::CenterHole},
                                 {"CenterHoleObsolete", SegmentCenteringType::CenterHoleObsolete},
                                 {"CenterSegmentContinuous", SegmentCenteringType::CenterSegmentContinuous},
                                 {"ManualHoleControl", SegmentCenteringType::ManualHoleControl}});
    types.enumeration<TargetPositionsType>("TargetPositionsType",
                                           {{"NormalizedRange", TargetPositionsType::NormalizedRange},
                                            {"TwoPoints", TargetPositionsType::TwoPoints},
                                            {"ThreePoints", TargetPositionsType::ThreePoints},
                                            {"FourPoints", TargetPositionsType::FourPoints},
                                            {"FivePoints", TargetPositionsType::FivePoints}});
    using R = SegmentRotationProperties;
    // Only the tuning fields are registered. The link to the segment and the two counters of the
    // direction switch are run state: linkRotationProperties and Init set them.
    types.structure<R>("SegmentRotationProperties")
        .field("minRotationSpeed", &R::minRotationSpeed)
        .field("maxRotationSpeed", &R::maxRotationSpeed)
        .field("rotationSpeedInterpolationCurve", &R::rotationSpeedInterpolationCurve)
        .field("rotationSpeedInterpolationCurveType", &R::rotationSpeedInterpolationCurveType)
        .field("minInitialRotationZ", &R::minInitialRotationZ)
        .field("maxInitialRotationZ", &R::maxInitialRotationZ)
        .field("flipOddObstacleInitialRotationBy180", &R::flipOddObstacleInitialRotationBy180)
        .field("minNormalizedRotationPositionX", &R::minNormalizedRotationPositionX)
        .field("maxNormalizedRotationPositionX", &R::maxNormalizedRotationPositionX)
        .field("rotationDirection", &R::rotationDirection)
        .field("switchRotationDirection", &R::switchRotationDirection)
        .field("minPassedObstaclesForRotationDirectionSwitch",
               &R::minPassedObstaclesForRotationDirectionSwitch)
        .field("maxPassedObstaclesForRotationDirectionSwitch",
               &R::maxPassedObstaclesForRotationDirectionSwitch)
        .field("isRotationLimited", &R::isRotationLimited)
        .field("minRotationLimitAngle", &R::minRotationLimitAngle)
        .field("maxRotationLimitAngle", &R::maxRotationLimitAngle)
        .field("minRotationInterpolation", &R::minRotationInterpolation)
        .field("maxRotationInterpolation", &R::maxRotationInterpolation)
        .field("minInitialRotationInterpolation", &R::minInitialRotationInterpolation)
        .field("maxInitialRotationInterpolation", &R::maxInitialRotationInterpolation)
        .field("minMinRotationLimitAngleInterpolation", &R::minMinRotationLimitAngleInterpolation)
        .field("maxMinRotationLimitAngleInterpolation", &R::maxMinRotationLimitAngleInterpolation)
        .field("minMaxRotationLimitAngleInterpolation", &R::minMaxRotationLimitAngleInterpolation)
        .field("maxMaxRotationLimitAngleInterpolation", &R::maxMaxRotationLimitAngleInterpolation);
}

/* ROTATION PROPERTIES */

void SegmentRotationProperties::Init() {
    // Starts a new run of equal directions and draws its length. GetRotationDirection compares the
    // two counters, so this has to happen before the first obstacle asks for a direction.
    currentPassedObstaclesForRotationDirectionSwitch = 0;
    passedObstaclesForRotationDirectionSwitch = uniformInclusive(
        minPassedObstaclesForRotationDirectionSwitch, maxPassedObstaclesForRotationDirectionSwitch);
}

// Draws a base angle and lets the segment shift it along the obstacle index. It dereferences
// segment, so the record must be linked to its segment first, and each call draws anew.
float SegmentRotationProperties::GetInitialRotationZ(int obstacleIndex) const {
    float value = segment->CalculateFloatPropertyInterpolatedValue(
        obstacleIndex, uniform(minInitialRotationZ, maxInitialRotationZ), minInitialRotationInterpolation,
        maxInitialRotationInterpolation, segment->ObstaclesCount);
    value = std::clamp(value, MIN_OBSTACLE_ROTATION_LIMIT, MAX_OBSTACLE_ROTATION_LIMIT);
    // Indices 0, 2, 4 get the half turn, which are the odd obstacles when counted from one. It is
    // added after the clamp on purpose of order: a clamped angle of 30 becomes 210, whatever the
    // upper limit is.
    if (flipOddObstacleInitialRotationBy180 && obstacleIndex % 2 == 0) {
        value += 180.0f;
    }
    return value;
}

float SegmentRotationProperties::GetNormalizedRotationPositionX() const {
    return uniform(minNormalizedRotationPositionX, maxNormalizedRotationPositionX);
}

// Draws a base speed, interpolates it over the obstacles and clamps last, so neither the draw nor
// the interpolation can push the speed past the limits.
float SegmentRotationProperties::GetRotationSpeed(int obstacleIndex) const {
    const float value = segment->CalculateFloatPropertyInterpolatedValue(
        obstacleIndex, uniform(minRotationSpeed, maxRotationSpeed), minRotationInterpolation,
        maxRotationInterpolation, segment->ObstaclesCount);
    return std::clamp(value, MIN_OBSTACLE_ROTATION_SPEED_LIMIT, MAX_OBSTACLE_ROTATION_SPEED_LIMIT);
}

// Interpolates both limit angles separately, so they can cross somewhere along the segment even
// when the tuned base values are in order.
void SegmentRotationProperties::CalculateRotationLimitAngles(
    int obstacleIndex, ObstacleRotationProperties& obstacleRotation) const {
    float lower = segment->CalculateFloatPropertyInterpolatedValue(
        obstacleIndex, minRotationLimitAngle, minMinRotationLimitAngleInterpolation,
        maxMinRotationLimitAngleInterpolation, segment->ObstaclesCount);
    float upper = segment->CalculateFloatPropertyInterpolatedValue(
        obstacleIndex, maxRotationLimitAngle, minMaxRotationLimitAngleInterpolation,
        maxMaxRotationLimitAngleInterpolation, segment->ObstaclesCount);
    lower = std::clamp(lower, MIN_OBSTACLE_ROTATION_LIMIT, MAX_OBSTACLE_ROTATION_LIMIT);
    upper = std::clamp(upper, MIN_OBSTACLE_ROTATION_LIMIT, MAX_OBSTACLE_ROTATION_LIMIT);
    // Crossed limits collapse to their mean, which keeps lower <= upper for whoever reads the
    // record: 40 and 20 become 30 and 30, leaving no room to rotate in.
    if (lower > upper) {
        const float mean = (lower + upper) * 0.5f;
        lower = mean;
        upper = mean;
    }
    obstacleRotation.MinRotationLimitAngle = lower;
    obstacleRotation.MaxRotationLimitAngle = upper;
}

// Returns the enum's integer value as a float and, when switching is on, advances the switch
// counter. It must therefore be called once per obstacle: an extra call shortens the current run
// of equal directions.
float SegmentRotationProperties::GetRotationDirection() {
    if (rotationDirection == game::RotationDirection::Random) {
        const game::RotationDirection pick = Extensions::GetBoolRandomValue()
                                                 ? game::RotationDirection::Clockwise
                                                 : game::RotationDirection::AntiClockwise;
        // With switching on, the random pick is stored in the tuning field, so later calls skip
        // this branch and alternate from it. ResetForReuse has to restore the field for that
        // reason. Without switching the field stays Random and each obstacle gets its own pick.
        if (switchRotationDirection) {
            rotationDirection = pick;
            ++currentPassedObstaclesForRotationDirectionSwitch;
        }
        return static_cast<float>(static_cast<int>(pick));
    }
    if (switchRotationDirection) {
        // With a run length of 2, the first two obstacles share a direction and the third finds
        // the counter at 2: it flips, draws the next run length and, through the increment below,
        // counts as the first of the new run.
        if (currentPassedObstaclesForRotationDirectionSwitch == passedObstaclesForRotationDirectionSwitch) {
            rotationDirection = rotationDirection == game::RotationDirection::Clockwise
                                    ? game::RotationDirection::AntiClockwise
                                    : game::RotationDirection::Clockwise;
            currentPassedObstaclesForRotationDirectionSwitch = 0;
            passedObstaclesForRotationDirectionSwitch = uniformInclusive(
                minPassedObstaclesForRotationDirectionSwitch, maxPassedObstaclesForRotationDirectionSwitch);
        }
        ++currentPassedObstaclesForRotationDirectionSwitch;
    }
    return static_cast<float>(static_cast<int>(rotationDirection));
}

bool SegmentRotationProperties::GetIsRotationSpeedInterpolationCurveReversed() const {
    return curveReversed(rotationSpeedInterpolationCurveType);
}

const CurvePtr& SegmentRotationProperties::RotationSpeedInterpolationCurve() const {
    // The separate flag is needed because a null curve is a valid result for an empty key list.
    // Once built, the curve is kept, so later edits of the keys have no effect.
    if (!curveBuilt_) {
        builtCurve_ = makeCurve(rotationSpeedInterpolationCurve);
        curveBuilt_ = true;
    }
    return builtCurve_;
}

/* SEGMENT */

SegmentBase::SegmentBase() {
    // Links the records from the start. OnCreated repeats this, because loading content can
    // overwrite them, links included.
    linkRotationProperties();
}

SegmentBase::~SegmentBase() = default;

void SegmentBase::registerType(engine::TypeRegistry& types) {
    registerSegmentFields(types.component<SegmentBase>("SegmentBase"));
}

// Gives code outside this file access to the file-local makeCurve, with the same null result for
// an empty key list.
CurvePtr SegmentBase::buildCurve(const engine::Curve& keys) {
    return makeCurve(keys);
}

// Init calls OnCreated as well, so it makes no difference which of the two comes first.
void SegmentBase::awake() {
    OnCreated();
}

void SegmentBase::linkRotationProperties() {
    rotationProperties.segment = this;
    gfxRotationProperties.segment = this;
    gfxPartsRotationProperties.segment = this;
}

// Relinks the rotation records on every call, but does the rest once. The created_ flag survives
// ResetForReuse, so a reused segment keeps its built curves and target points.
void SegmentBase::OnCreated() {
    linkRotationProperties();
    if (created_) {
        return;
    }
    created_ = true;
    // Spreads the allowed hole targets evenly over [-1, 1]; the enum's integer value is the number
    // of points. For n = 5 the step is 2 / 4 = 0.5, giving -1, -0.5, 0, 0.5 and 1. The normalized
    // range is widened to match, so that the clamps in GetNextNormalizedHoleTargetPositionX can
    // reach the outer points.
    if (segmentCenteringType == SegmentCenteringType::ManualHoleControl &&
        holeTargetPosType != TargetPositionsType::NormalizedRange) {
        minNormalizedHoleTargetPositionX = -1.0f;
        maxNormalizedHoleTargetPositionX = 1.0f;
        const int n = static_cast<int>(holeTargetPosType);
        holeTargetPositions_.assign(static_cast<std::size_t>(n), 0.0f);
        holeTargetPositions_.front() = -1.0f;
        for (int i = 1; i < n - 1; ++i) {
            holeTargetPositions_[static_cast<std::size_t>(i)] =
                holeTargetPositions_[static_cast<std::size_t>(i - 1)] + 2.0f / static_cast<float>(n - 1);
        }
        // Written directly rather than summed up, so rounding in the repeated additions cannot
        // shift the last point off 1.
        holeTargetPositions_.back() = 1.0f;
    }
    segmentCurve_ = buildCurve(segmentInterpolationCurve);
    shakeCurve_ = buildCurve(shakeCurve);
    holeWidthCurve_ = buildCurve(modifyHoleWidthOverTimeCurve);
    speedCurves_.clear();
    for (const engine::Curve& keys : speedInterpolationCurves) {
        // Empty key lists are left out, so a draw from speedCurves_ does not land on a null curve.
        if (CurvePtr curve = buildCurve(keys)) {
            speedCurves_.push_back(std::move(curve));
        }
    }
    // Keeps the segment's own set apart, since a composite may change speedCurves_ during a run;
    // ResetForReuse copies it back.
    builtSpeedCurves_ = speedCurves_;
}

// Drops the list of obstacle pointers without destroying the obstacles themselves; that is the
// work of DestroySelf and DestroyObstacle.
void SegmentBase::onDestroy() {
    // Dash positions outlive their segment (the ship may still stand on one): they forget it.
    for (const DashPositionPtr& position : PlayerDashPositions) {
        // Only a back pointer that still names this segment is cleared; a dash position that now
        // belongs to another one keeps its link.
        if (position->RelatedSegment == this) {
            position->RelatedSegment = nullptr;
        }
    }
    Obstacles.clear();
}

// Brings a used segment back to its state before Init, so the cache can hand it out again.
// Anything Init, the layout or a composite changes during a run must be undone here, or it leaks
// into the next use; a new run-time field needs a line in this method.
void SegmentBase::ResetForReuse(const SegmentBase& authored) {
    // Dash positions outlive their segment (the ship may still stand on one): they forget it.
    for (const DashPositionPtr& position : PlayerDashPositions) {
        if (position->RelatedSegment == this) {
            position->RelatedSegment = nullptr;
        }
    }
    PlayerDashPositions.clear();
    Obstacles.clear();
    SegmentGroup = nullptr;
    NextSegment = {};
    SegmentPosition = glm::vec3(0.0f);
    IsReversed = false;
    OverrideInitialNormHoleTargetPositionX.reset();
    InterpolationObstacleIndexOffset = 0;
    InterpolationObstaclesCountOffset = 0;
    PlayerDashPositionBeforeSegment = nullptr;
    ParentManyInOne = nullptr;
    ObstaclesCount = 0;
    Height = 0.0f;
    isFirstInSegmentsGroup_ = false;
    normHeightForInterpolation_ = 1.0f;
    isActivated_ = false;
    currentPassedObstaclesForMovementDirectionSwitch = 0;
    passedObstaclesForMovementDirectionSwitch = 0;
    activeAmbientSound_.clear();
    hasActiveAmbientRotationSound_ = false;
    hasNotifiedObstaclesPlayerEnteredSegment_ = false;
    // What a composite changes of its piece: the dash position after it, the speed curves it draws from.
    enableDashPositionAfterSegment = authored.enableDashPositionAfterSegment;
    // Undoes a composite's change of the curves without building them again from their keys.
    speedCurves_ = builtSpeedCurves_;
    // The one tuning field a run changes: a switching rotation flips its direction.
    rotationProperties.rotationDirection = authored.rotationProperties.rotationDirection;
    gfxRotationProperties.rotationDirection = authored.gfxRotationProperties.rotationDirection;
    gfxPartsRotationProperties.rotationDirection = authored.gfxPartsRotationProperties.rotationDirection;
    // Zero is only a neutral value here: Init on each record draws the real run length.
    for (SegmentRotationProperties* rotation :
         {&rotationProperties, &gfxRotationProperties, &gfxPartsRotationProperties}) {
        rotation->currentPassedObstaclesForRotationDirectionSwitch = 0;
        rotation->passedObstaclesForRotationDirectionSwitch = 0;
    }
}

// Prepares one use of the segment. The order matters: links and curves first, then the obstacle
// count and the switch counters, which the layout reads, then the layout, and last the routines
// and colours that need the finished obstacles.
void SegmentBase::Init(bool isFirstInSegmentsGroup, bool moveToInitialPosition,
                       const game::SegmentGroup* segmentGroup) {
    OnCreated();
    SegmentGroup = segmentGroup;
    ObstaclesCount = uniformInclusive(minObstaclesCount, maxObstaclesCount);
    // The resting place of the segment. Layout measures from this value and not from the
    // transform, which MoveToInitialPositionRoutine moves away for a while.
    SegmentPosition = transform().position();
    isFirstInSegmentsGroup_ = isFirstInSegmentsGroup;

    currentPassedObstaclesForMovementDirectionSwitch = 0;
    passedObstaclesForMovementDirectionSwitch = uniformInclusive(
        minPassedObstaclesForMovementDirectionSwitch, maxPassedObstaclesForMovementDirectionSwitch);
    rotationProperties.Init();
    gfxRotationProperties.Init();
    gfxPartsRotationProperties.Init();

    // Must be read before InstantiateObstacles: CreateIdleDashPosition replaces the spawner's last
    // dash position with this segment's own, and the timing would then start from the wrong one.
    if (SegmentSpawner* spawner = SegmentSpawner::Instance()) {
        PlayerDashPositionBeforeSegment = spawner->LastDashPosition();
    }
    // The relative height at which interpolated parameters peak, drawn once so that all parameters
    // of this segment peak at the same place.
    normHeightForInterpolation_ = uniform(minNormHeightForInterpolation, maxNormHeightForInterpolation);

    bool mirrored = false;
    // The flag is flipped before the layout because FillSharedMotion copies it into the obstacle
    // records; the transform itself is turned only after the obstacles have been created.
    if (isXScaleReversedRandomly && Extensions::GetBoolRandomValue()) {
        IsReversed = !IsReversed;
        mirrored = true;
    }
    InstantiateObstacles();
    if (mirrored) {
        ReverseScaleX();
    }
    if (segmentCenteringType == SegmentCenteringType::CenterSegmentContinuous) {
        startRoutine(CenterOnPlayerRoutine());
    }
    // Either branch ends up notifying the obstacles that the segment has arrived: the first when
    // the slide is nearly over, the second almost at once.
    if (moveToInitialPosition) {
        startRoutine(MoveToInitialPositionRoutine());
    } else {
        startRoutine(NotifyMovementCompletionSoonRoutine());
    }
    // Colours depend on the group's type, so a segment without a group keeps the colours its
    // obstacles came with.
    if (SegmentGroup != nullptr) {
        for (ObstacleBase* obstacle : Obstacles) {
            if (obstacle->hasProps() && obstacle->Props().ObstacleGFX != nullptr) {
                obstacle->Gfx().UpdateObstacleColorSetters(SegmentGroup->SegmentGroupType());
            }
        }
    }
}

// Mirrors by a half turn about the segment's own up axis rather than by a negative scale. The up
// direction is unchanged by it, so heights along the segment stay valid.
void SegmentBase::ReverseScaleX() {
    const glm::vec3 up = transform().up();
    transform().setRotation(glm::angleAxis(glm::pi<float>(), up) * transform().rotation());
}

engine::Routine SegmentBase::NotifyMovementCompletionSoonRoutine() {
    // The wait, however short, moves the notification out of the startRoutine call in Init and
    // into a later resume of the routine.
    co_await engine::WaitSeconds{0.00001};
    NotifyAllObstaclesForSegmentMovementCompletion();
}

// Lifts the segment off its resting place and eases it back. Each frame covers a fraction t of
// what remains, and t itself grows: with 10 units left and t = 0.25 the next position is 7.5 away.
// Once t reaches 1 the rest is covered in a single step, so the loop ends.
engine::Routine SegmentBase::MoveToInitialPositionRoutine() {
    co_await engine::WaitFrame{};
    transform().setPosition(transform().position() + glm::vec3(0.0f, INITIAL_POSITION_OFFSET_AMOUNT, 0.0f));
    float t = 0.0f;
    bool notified = false;
    while (true) {
        co_await engine::WaitFrame{};
        // A game over stops the slide where it is, but the obstacles still get their notification
        // if they have not had it yet.
        if (isGameOver()) {
            if (!notified) {
                NotifyAllObstaclesForSegmentMovementCompletion();
            }
            co_return;
        }
        glm::vec3 position = transform().position();
        // Centring on the ship moves x: the slide-in keeps it.
        SegmentPosition.x = position.x;
        t += engine::Time::smoothDeltaTime() * MOVE_TO_INITIAL_POSITION_SPEED_NORMALIZED;
        position += (SegmentPosition - position) * std::clamp(t, 0.0f, 1.0f);
        transform().setPosition(position);
        const float remaining = position.y - SegmentPosition.y;
        // Obstacles are told slightly before the end, and the flag keeps the following frames from
        // telling them again.
        if (remaining <= 0.1f && !notified) {
            notified = true;
            NotifyAllObstaclesForSegmentMovementCompletion();
        }
        if (remaining <= 0.05f) {
            // Sets the exact resting place, so the last 0.05 units do not remain as an error
            // against positions computed from SegmentPosition.
            transform().setPosition(SegmentPosition);
            co_return;
        }
    }
}

// Has no exit of its own. It acts at the end of the frame, so it follows the position the ship has
// reached after that frame's updates.
engine::Routine SegmentBase::CenterOnPlayerRoutine() {
    while (true) {
        co_await engine::WaitEndOfFrame{};
        CenterOnPlayer();
    }
}

// Only x follows the ship; y and z stay as they are, which lets this run alongside the slide-in.
// Without a player the segment stays put.
void SegmentBase::CenterOnPlayer() {
    if (const Player* player = Player::Instance()) {
        glm::vec3 position = transform().position();
        position.x = player->transform().position().x;
        transform().setPosition(position);
    }
}

// Returns the centre for an obstacle whose lower edge sits at the current Height: at Height 10,
// graphics 2 units high are centred 11 above SegmentPosition. Height itself is not advanced, so
// the layout has to add the obstacle's extent.
glm::vec3 SegmentBase::GetObstaclePosition(float gfxHeight) {
    const glm::vec3 up = transform().up();
    return SegmentPosition + up * Height + up * (gfxHeight * 0.5f);
}

// Takes the obstacle from the segment cache, not from a fresh construction, so it may have served
// another segment before. The caller has to set whatever must not carry over, and has to add it to
// Obstacles.
ObstacleBase& SegmentBase::GetObstacleInstance() {
    if (obstacleTemplate == nullptr) {
        throw std::invalid_argument("segment " + gameObject().name() + " has no obstacle template");
    }
    ObstacleBase& obstacle = SegmentCacheController::Instance().GetObstacleInstance(obstacleTemplate);
    // The parent is set before activation, so whatever runs on becoming active already finds the
    // obstacle under this segment.
    obstacle.transform().setParent(&transform(), false);
    obstacle.gameObject().setActive(true);
    return obstacle;
}

/* DASH POSITIONS */

DashPositionPtr SegmentBase::CreateIdleDashPosition(glm::vec3 position, bool shouldActivateNextSegment,
                                                    bool isDashInside) {
    // The new position becomes the spawner's last one, which the next obstacle or the next segment
    // picks up as its starting point. It is not added to PlayerDashPositions here; the callers do
    // that.
    auto made =
        engine::makeRecycled<IdleDashPosition>(position, shouldActivateNextSegment, isDashInside, this);
    if (SegmentSpawner* spawner = SegmentSpawner::Instance()) {
        spawner->setLastDashPosition(made);
    }
    return made;
}

// Gives an obstacle the dash position the ship leaves from to pass it, and adds one inside the
// obstacle if tuned so. Call it in layout order, after the obstacle has been placed: it reads the
// obstacle's y, and the activation walks PlayerDashPositions from front to back.
void SegmentBase::AddPlayerDashPositionInsideSegment(ObstacleBase& obstacle, ObstacleBase* previousObstacle,
                                                     bool isLastObstacle,
                                                     const std::vector<ObstacleBase*>* obstacleSiblings) {
    DashPositionBase* before = nullptr;
    if (previousObstacle != nullptr && isPlayerAbleToDashBetweenObstacles) {
        const float previousY = previousObstacle->transform().position().y;
        const float halfHeight =
            previousObstacle->hasProps() && previousObstacle->Props().ObstacleGFX != nullptr
                ? previousObstacle->Gfx().GfxHalfHeight()
                : 0.0f;
        // Aims 1.5 above the previous obstacle's top, but no higher than halfway to the next one.
        // With the previous at 10 and a half height of 1, an obstacle at 20 gives min(12.5, 15) =
        // 12.5, and one at 14 gives min(12.5, 12) = 12. The tuned offset is added afterwards and
        // is not limited.
        const float y = std::min(previousY + halfHeight + 1.5f,
                                 previousY + (obstacle.transform().position().y - previousY) * 0.5f) +
                        dashBetweenObstaclesOffset;
        DashPositionPtr between = CreateIdleDashPosition(glm::vec3(0.0f, y, 0.0f), false, false);
        PlayerDashPositions.push_back(between);
        before = between.get();
    } else if (SegmentSpawner* spawner = SegmentSpawner::Instance()) {
        // With no new position in between, the obstacle shares the latest one known to the
        // spawner. For the first obstacle of a segment that is normally the one before the
        // segment.
        before = spawner->LastDashPosition().get();
    }
    // The activation compares this pointer by identity, so siblings in the same row must get the
    // very same object to be timed from the same dash.
    obstacle.DashPositionBeforeObstacle = before;
    if (obstacleSiblings != nullptr) {
        for (ObstacleBase* sibling : *obstacleSiblings) {
            sibling->DashPositionBeforeObstacle = before;
        }
    }
    if (!isPlayerAbleToDashInsideObstacles) {
        return;
    }
    // With the only-once setting, just the obstacle without a predecessor gets an inside position
    // and the without-last setting is not consulted. Otherwise the last obstacle is skipped if
    // that setting is on.
    if (dashInsideObstaclesOnlyOnce ? previousObstacle != nullptr
                                    : (dashInsideObstaclesWithoutLast && isLastObstacle)) {
        return;
    }
    PlayerDashPositions.push_back(CreateIdleDashPosition(
        glm::vec3(0.0f, obstacle.transform().position().y + dashInsideObstaclesOffset, 0.0f), false, true));
}

// Relies on Height being final, so FinishLayout adds the trailing distance first. The position
// created here is the one that activates the next segment.
void SegmentBase::AddLastPlayerDashPosition() {
    if (enableDashPositionAfterSegment) {
        PlayerDashPositions.push_back(
            CreateIdleDashPosition(glm::vec3(0.0f, SegmentPosition.y + Height + 0.5f, 0.0f), true, false));
    } else if (!PlayerDashPositions.empty()) {
        // With no position after the segment, the last one inside it takes over the role of
        // marking its end. If the segment has none at all, nothing is marked.
        PlayerDashPositions.back()->IsLastDashPositionForSegment = true;
    }
}

/* ACTIVATION */

void SegmentBase::Activate() {
    // Activation happens once per use. A call refused because of the game over does not set the
    // flag; ResetForReuse clears it.
    if (isActivated_ || isGameOver()) {
        return;
    }
    isActivated_ = true;
    if (calculateForChainDashing) {
        ActivateChainDashing();
    } else {
        ActivateNormalDashing();
    }
}

// The time a dash already under way still needs to reach the dash position before this segment. It
// is the starting value of T in both activation methods, and zero if the ship is not dashing.
float SegmentBase::LeadTime() {
    const Player* player = Player::Instance();
    if (player == nullptr || !player->IsDashing() || PlayerDashPositionBeforeSegment == nullptr) {
        return 0.0f;
    }
    const float target = PlayerDashPositionBeforeSegment->Position.y;
    const float start = player->LastDashStartPosition.y;
    // Guards the division by target - start in GetAverageDashSpeedBetweenPositionsY. The tolerance
    // grows with the coordinate, as float precision gets coarser far up the run: at 500 it is
    // 0.005.
    if (std::abs(target - start) <= 1e-5f * std::max(1.0f, std::abs(target))) {
        return 0.0f;
    }
    const float shipY = player->transform().position().y;
    return timeOver(target - shipY, GetAverageDashSpeedBetweenPositionsY(start, target, shipY));
}

namespace {

// The dash positions the timing walks through in order, taken from the front (a view: nothing copied).
struct DashQueue {
    DashPositionBase* head;  // met before the segment's own
    bool hasHead;
    // A reference, so the segment's list must not change or go away while the queue is in use.
    const std::vector<DashPositionPtr>& rest;
    std::size_t next = 0;

    // Tests hasHead and not the pointer: a null head still counts as an entry and has to be
    // popped. Call front only when this returns false.
    [[nodiscard]] bool empty() const { return !hasHead && next >= rest.size(); }
    [[nodiscard]] DashPositionBase* front() const { return hasHead ? head : rest[next].get(); }
    void pop_front() {
        if (hasHead) {
            hasHead = false;
        } else {
            ++next;
        }
    }
};

}  // namespace

// Estimates when the ship reaches each obstacle if it idles a little at every dash position before
// dashing on. T is the time at which the current dash starts, S the height it starts from and L
// the height it spans.
void SegmentBase::ActivateNormalDashing() {
    const Player* player = Player::Instance();
    if (player == nullptr) {
        return;
    }
    DashQueue queue{PlayerDashPositionBeforeSegment.get(), true, PlayerDashPositions};
    const CameraController* camera = CameraController::Instance();
    // Stands in for the length of a dash that has no next dash position to end at: two thirds of
    // the camera height, or zero without a camera, which fraction treats as fully covered.
    const float span = camera != nullptr ? camera->CameraHeightThreeByFour() * 0.6666667f : 0.0f;

    float T = LeadTime();
    const float V = player->GetDashSpeed(0.0f, 1.0f, false, 0);
    DashPositionBase* current = nullptr;
    float S = 0.0f;
    float L = 0.0f;
    std::size_t i = 0;
    // Each pass consumes either an obstacle or a queue entry, so the loop ends. Obstacles that
    // share a dash position are handled in successive passes with T, S and L unchanged.
    while (i < Obstacles.size()) {
        ObstacleBase* obstacle = Obstacles[i];
        const float y = obstacle->transform().position().y;
        if (current != nullptr && obstacle->DashPositionBeforeObstacle == current) {
            // Uses the average speed of just the part of the dash up to the obstacle. With S = 10,
            // L = 20 and y = 15 the fraction is 0.25, so the 5 units are divided by the speed over
            // the first quarter of the dash.
            obstacle->PrepareForActivation(
                T + timeOver(y - S, player->GetDashSpeed(0.0f, fraction(y - S, L), false, 0)));
            ++i;
            continue;
        }
        if (queue.empty()) {
            // The obstacle's dash position is not among the segment's: time it from the last one known.
            obstacle->PrepareForActivation(T + timeOver(y - S, V));
            ++i;
            continue;
        }
        DashPositionBase* D = queue.front();
        queue.pop_front();
        if (D == nullptr) {
            current = nullptr;
            continue;
        }
        const DashPositionBase* N = queue.empty() ? nullptr : queue.front();
        // The highest point at which the ship may still wait: the obstacle's lower edge, or the
        // next dash position if that is lower. An obstacle at 20 with a half height of 2 gives 18,
        // and a next position at 15 brings it down to 15.
        float M = y - obstacle->GetObstacleMaxHalfHeight();
        if (N != nullptr && M > N->Position.y) {
            M = N->Position.y;
        }
        S = GetSafeDashPositionY(*D, M);
        if (current != nullptr) {
            T += timeOver(D->Position.y - current->Position.y, V);
        }
        // Adds the time the ship drifts from the dash position up to the chosen start, so T again
        // means the start of the current dash.
        T += GetIdleTimeToSafeDashPositionY(*D, S);
        L = N != nullptr ? N->Position.y - S : span;
        current = D;
    }
}

// Timing for a ship that dashes on from one dash position to the next. It idles only at the
// position before the segment; each later dash starts right at its dash position.
void SegmentBase::ActivateChainDashing() {
    const Player* player = Player::Instance();
    // The code below takes the first obstacle and the first dash position without asking again, so
    // each of these must exist.
    if (player == nullptr || Obstacles.empty() || PlayerDashPositionBeforeSegment == nullptr ||
        PlayerDashPositions.empty()) {
        return;
    }
    DashQueue queue{nullptr, false, PlayerDashPositions};
    const CameraController* camera = CameraController::Instance();
    const float span = camera != nullptr ? camera->CameraHeightThreeByFour() * 0.6666667f : 0.0f;

    float T = LeadTime();
    DashPositionBase* D = PlayerDashPositionBeforeSegment.get();
    const DashPositionBase* N = queue.front();
    ObstacleBase* first = Obstacles.front();
    float M = first->transform().position().y - first->GetObstacleMaxHalfHeight();
    if (M > N->Position.y) {
        M = N->Position.y;
    }
    float S = GetSafeDashPositionY(*D, M);
    T += GetIdleTimeToSafeDashPositionY(*D, S);
    float L = N->Position.y - S;
    // H marks the middle of the current dash, from which the time to the next dash position is
    // measured.
    float H = S + L * 0.5f;
    int k = 0;
    std::size_t i = 0;
    while (i < Obstacles.size()) {
        ObstacleBase* obstacle = Obstacles[i];
        const float y = obstacle->transform().position().y;
        // Once the queue is used up, the remaining obstacles are timed from the last dash
        // position, whichever one they refer to.
        if (obstacle->DashPositionBeforeObstacle == D || queue.empty()) {
            obstacle->PrepareForActivation(
                T + timeOver(y - S, player->GetDashSpeed(0.0f, fraction(y - S, L), true, k)));
            ++i;
            continue;
        }
        DashPositionBase* E = queue.front();
        queue.pop_front();
        T += timeOver(E->Position.y - H,
                      player->GetDashSpeed(fraction(E->Position.y - H, L * 0.5f), 1.0f, true, k));
        // Counts the dashes already chained, 0 for the first, and goes into GetDashSpeed with each
        // query.
        ++k;
        S = E->Position.y;
        L = !queue.empty() ? queue.front()->Position.y - E->Position.y : span;
        D = E;
        H = S + L * 0.5f;
    }
}

// The third argument is a plain height and is normalized here: between 10 and 30, a ship at 15
// gives 0.25, and the speed is that of the remaining three quarters. Without a player the result
// is 0, which timeOver turns into no time at all.
float SegmentBase::GetAverageDashSpeedBetweenPositionsY(float lowerPositionY, float higherPositionY,
                                                        float normalizedDashStartPositionY) {
    float n = (normalizedDashStartPositionY - lowerPositionY) / (higherPositionY - lowerPositionY);
    // Equal heights divide by zero and give infinity or NaN; the whole dash is then assumed to lie
    // ahead.
    if (!std::isfinite(n)) {
        n = 0.0f;
    }
    const Player* player = Player::Instance();
    return player != nullptr ? player->GetDashSpeed(std::clamp(n, 0.0f, 1.0f), 1.0f, true, 0) : 0.0f;
}

// Picks the height at which the ship is expected to start its dash, at random between just above
// the dash position and just below the given maximum. The pick is stored in the dash position as
// well as returned, so a second call replaces it.
float SegmentBase::GetSafeDashPositionY(DashPositionBase& dashPosition, float maxDashStartPositionY) {
    float a = dashPosition.Position.y + SAFE_DASH_POSITION_Y_OFFSET;
    // The max keeps b above a even if the obstacle leaves hardly any room, so the draw has a
    // proper range.
    float b = std::max(a + SAFE_DASH_POSITION_Y_OFFSET, maxDashStartPositionY - SAFE_DASH_POSITION_Y_OFFSET);
    // Narrows the range to a tuned part of itself. With a = 10, b = 20 and settings of 0.5 and 1,
    // the start is drawn from 15 to 20.
    if (enableExtraReactionTime) {
        const float from = a + (b - a) * std::clamp(minSafeDashPosition, 0.0f, 1.0f);
        const float to = a + (b - a) * std::clamp(maxSafeDashPosition, 0.0f, 1.0f);
        a = from;
        b = to;
    }
    const float safe = uniform(a, b);
    dashPosition.SafeDashPositonY = safe;
    return safe;
}

float SegmentBase::GetIdleTimeToSafeDashPositionY(const DashPositionBase& dashPosition,
                                                  float safeDashStartPointY) {
    const Player* player = Player::Instance();
    return player != nullptr
               ? timeOver(safeDashStartPointY - dashPosition.Position.y, player->IdleVelocity().y)
               : 0.0f;
}

/* DESTRUCTION */

void SegmentBase::DestroyObstacleDelayed(ObstacleBase* obstacle) {
    startRoutine(DestroyObstacleDelayedRoutine(obstacle));
}

engine::Routine SegmentBase::DestroyObstacleDelayedRoutine(ObstacleBase* obstacle) {
    // Held weakly, because the obstacle may be destroyed in another way during the wait; a plain
    // pointer would then dangle.
    const engine::WeakComponent<ObstacleBase> target(obstacle);
    co_await engine::WaitSeconds{DESTROY_OBSTACLE_DELAY};
    // After a game over the obstacle stays in place, even if its delay ran out.
    if (!isGameOver()) {
        if (ObstacleBase* alive = target.get()) {
            DestroyObstacle(alive);
        }
    }
}

// Removes the obstacle from the list before destroying it, so the list holds no pointer to a
// destroyed one. When the list runs empty the segment is released to the cache, so callers should
// treat the segment as finished afterwards.
void SegmentBase::DestroyObstacle(ObstacleBase* obstacle) {
    const auto found = std::find(Obstacles.begin(), Obstacles.end(), obstacle);
    if (found != Obstacles.end()) {
        Obstacles.erase(found);
    }
    obstacle->DestroySelf();
    if (Obstacles.empty()) {
        SegmentCacheController::ReleaseSegment(*this);
    }
}

void SegmentBase::DestroySelf() {
    if (Obstacles.empty()) {
        // Nothing else would ever remove a segment without obstacles.
        SegmentCacheController::ReleaseSegment(*this);
        return;
    }
    // Taking obstacles from the back keeps the erase from shifting the others. The last call to
    // DestroyObstacle releases the segment, which is why no release follows the loop.
    while (!Obstacles.empty()) {
        DestroyObstacle(Obstacles.back());
    }
}

// Takes effect once per use of the segment; the flag is cleared by ResetForReuse.
void SegmentBase::NotifyObstaclesPlayerEnteredSegment() {
    if (hasNotifiedObstaclesPlayerEnteredSegment_) {
        return;
    }
    for (ObstacleBase* obstacle : Obstacles) {
        obstacle->OnPlayerEnteredSegment();
    }
    hasNotifiedObstaclesPlayerEnteredSegment_ = true;
    AudioManager::Get().OnSegmentNotifiedObstaclesPlayerHasEntered(this);
}

void SegmentBase::NotifyAllObstaclesForSegmentMovementCompletion() {
    for (ObstacleBase* obstacle : Obstacles) {
        obstacle->OnSegmentMovementCompleted();
    }
}

/* SOUNDS */

void SegmentBase::PlayAmbientSounds() {
    if (!activeAmbientSound_.empty() || hasActiveAmbientRotationSound_) {
        return;
    }
    // A piece of a collect or sprint composite adds no ambient sound of its own.
    if (ParentManyInOne != nullptr) {
        const SegmentBase* parent = ParentManyInOne;
        if (parent->forceIsCollect || parent->hasGroupType(SegmentGroupType::Collect) ||
            parent->hasGroupType(SegmentGroupType::Sprint)) {
            return;
        }
    }
    if (Obstacles.empty()) {
        return;
    }
    // The first obstacle speaks for the segment: its graphics name the sound, and an empty name
    // means silence.
    ObstacleBase* first = Obstacles.front();
    if (first->hasProps() && first->Props().ObstacleGFX != nullptr) {
        activeAmbientSound_ = first->Gfx().AmbientSound();
    }
    if (!activeAmbientSound_.empty()) {
        AudioManager::Get().PlayObstacleAmbient(activeAmbientSound_);
    }
    if (playActionSounds) {
        for (ObstacleBase* obstacle : Obstacles) {
            // One rotating obstacle is enough. The break keeps the sound from being started once
            // per obstacle, as it is stopped only once.
            if (obstacle->hasProps() && obstacle->Props().Rotation.RotationSpeed > 0.0f) {
                AudioManager::Get().PlaySegmentActionRotation();
                hasActiveAmbientRotationSound_ = true;
                break;
            }
        }
    }
}

// Calling it again, or without a sound playing, does nothing, since each part checks and then
// clears what PlayAmbientSounds recorded.
void SegmentBase::StopAmbientSounds() {
    AudioManager& audio = AudioManager::Get();
    if (!activeAmbientSound_.empty()) {
        audio.StopObstacleAmbient(activeAmbientSound_);
        activeAmbientSound_.clear();
    }
    if (hasActiveAmbientRotationSound_) {
        audio.StopSegmentActionRotation();
        hasActiveAmbientRotationSound_ = false;
    }
}

// Sprint takes precedence over collect, so at most one of the two sounds starts.
// DisableGlobalSoundEvents makes the same tests in the same order; change both together, or a
// sound may never be stopped.
void SegmentBase::EnableGlobalSoundEvents() {
    if (hasGroupType(SegmentGroupType::Sprint)) {
        AudioManager::Get().ActivateSprintAlarm();
    } else if (forceIsCollect || hasGroupType(SegmentGroupType::Collect)) {
        AudioManager::Get().PlayObstacleOrbFieldAmbient();
    }
}

void SegmentBase::DisableGlobalSoundEvents() {
    if (hasGroupType(SegmentGroupType::Sprint)) {
        AudioManager::Get().DeactivateSprintAlarm();
    } else if (forceIsCollect || hasGroupType(SegmentGroupType::Collect)) {
        AudioManager::Get().StopObstacleOrbFieldAmbient();
    }
}

/* PER-OBSTACLE PARAMETERS */

float SegmentBase::CalculateFloatPropertyInterpolatedValue(int obstacleIndex, float basePropertyValue,
                                                           float minPropertyValue, float maxPropertyValue,
                                                           int obstaclesCount) {
    // The offsets place this segment's obstacles inside a longer sequence. With 4 obstacles and
    // both offsets at 4, n is 8 and the obstacles cover t from 4/7 to 1 instead of 0 to 1.
    const int n = obstaclesCount + InterpolationObstaclesCountOffset;
    if (n == 1) {
        return basePropertyValue;
    }
    // The min and max values are offsets from the base, not absolute limits. Base 10 with offsets
    // -4 and 0 spans 6 to 10.
    const float lo = basePropertyValue + minPropertyValue;
    const float hi = basePropertyValue + maxPropertyValue;
    if (lo == hi) {
        return lo;
    }
    // Starts from the end of the span that lies nearer to the base. Base 10 in the span 6 to 10 is
    // above the middle, 8, so the value falls from 10; in the span 10 to 14 it would rise from 10.
    const InterpolationDirection direction = basePropertyValue > (lo + hi) * 0.5f
                                                 ? InterpolationDirection::Decreasing
                                                 : InterpolationDirection::Increasing;
    const float t = n <= 1 ? 0.0f
                           : static_cast<float>(obstacleIndex + InterpolationObstacleIndexOffset) /
                                 static_cast<float>(n - 1);
    if (segmentCurve_ != nullptr) {
        return InterpolatePropertyWithSegmentCurve(lo, hi, t, direction);
    }
    return InterpolatePropertyDependingOnPeakHeight(lo, hi, t, direction);
}

// For a span of 2 to 6 and a curve value of 0.25 the share is 1, giving 3 when increasing and 5
// when decreasing. The curve must exist; the caller checks that.
float SegmentBase::InterpolatePropertyWithSegmentCurve(float min, float max, float normalizedHeight,
                                                       InterpolationDirection direction) const {
    const float v = (max - min) * segmentCurve_->Evaluate(normalizedHeight, false);
    return direction == InterpolationDirection::Increasing ? min + v : max - v;
}

// Runs from one end of the span to the other up to the peak height p and back again after it. With
// p = 0.5, an increasing value is halfway at t = 0.25, at its maximum at 0.5 and halfway back at
// 0.75. With p = 1 it just runs through once.
float SegmentBase::InterpolatePropertyDependingOnPeakHeight(float min, float max, float normalizedHeight,
                                                            InterpolationDirection direction) const {
    const float p = normHeightForInterpolation_;
    const bool increasing = direction == InterpolationDirection::Increasing;
    if (normalizedHeight < p) {
        const float f = normalizedHeight / p;
        return increasing ? min + (max - min) * f : max - (max - min) * f;
    }
    if (normalizedHeight > p) {
        const float f = (normalizedHeight - p) / (1.0f - p);
        return increasing ? max - (max - min) * f : min + (max - min) * f;
    }
    // Exactly at the peak. Handling it apart also keeps p = 0 and p = 1 from dividing by zero at
    // that point.
    return increasing ? max : min;
}

namespace {

// A per-obstacle parameter: its base (a value, or a uniform draw between two values), the range its
// interpolation over the obstacles spans, and the limits it is held to. The distance before obstacle i is
// interpolated over the gaps (i - 1 of count - 1).
struct InterpolatedParameter {
    float SegmentBase::*base;
    float SegmentBase::*baseMax;  // nullptr: the base as it stands
    float SegmentBase::*minInterpolation;
    float SegmentBase::*maxInterpolation;
    float lowerLimit;
    float upperLimit;
    int indexOffset = 0;
};

// The values index kParameters, so the order here and the order of the rows there must match;
// kParameterCount has to stay last.
enum Parameter : std::size_t {
    kHoleWidth,
    kDistanceBetweenObstacles,
    kMovementSpeed,
    kLeftMovementLimitOffset,
    kRightMovementLimitOffset,
    kHoleWidthModificationValuePerSecond,
    kHoleWidthModificationMinValue,
    kShakeCycleTime,
    kShakeAmplitude,
    kParameterCount
};

using S = SegmentBase;
// One row per Parameter, in the same order. A missing row would still compile and leave null
// member pointers at the end, so add the enumerator and its row together.
const std::array<InterpolatedParameter, kParameterCount> kParameters = {{
    {&S::minObstaclesHoleWidth, &S::maxObstaclesHoleWidth, &S::minHoleWidthInterpolation,
     &S::maxHoleWidthInterpolation, S::MIN_OBSTACLE_HOLE_WIDTH_LIMIT, S::MAX_OBSTACLE_HOLE_WIDTH_LIMIT},
    {&S::minDistanceBetweenObstacles, &S::maxDistanceBetweenObstacles,
     &S::minDistanceBetweenObstaclesInterpolation, &S::maxDistanceBetweenObstaclesInterpolation,
     S::MIN_DISTANCE_BETWEEN_OBSTACLES_LIMIT, S::MAX_DISTANCE_BETWEEN_OBSTACLES_LIMIT, -1},
    {&S::minObstaclesSpeed, &S::maxObstaclesSpeed, &S::minSpeedInterpolation, &S::maxSpeedInterpolation,
     S::MIN_OBSTACLE_MOVEMENT_SPEED_LIMIT, S::MAX_OBSTACLE_MOVEMENT_SPEED_LIMIT},
    {&S::leftMovementLimitOffset, nullptr, &S::minLeftMovementLimitOffsetInterpolation,
     &S::maxLeftMovementLimitOffsetInterpolation, S::MIN_MOVEMENT_LIMIT_OFFSET, S::MAX_MOVEMENT_LIMIT_OFFSET},
    {&S::rightMovementLimitOffset, nullptr, &S::minRightMovementLimitOffsetInterpolation,
     &S::maxRightMovementLimitOffsetInterpolation, S::MIN_MOVEMENT_LIMIT_OFFSET,
     S::MAX_MOVEMENT_LIMIT_OFFSET},
    {&S::holeWidthModificationValuePerSecond, nullptr,
     &S::minHoleWidthModificationValuePerSecondInterpolation,
     &S::maxHoleWidthModificationValuePerSecondInterpolation,
     S::MIN_HOLE_WIDTH_MODIFICATION_VALUE_PER_SECOND_LIMIT,
     S::MAX_HOLE_WIDTH_MODIFICATION_VALUE_PER_SECOND_LIMIT},
    {&S::holeWidthModificationMinValue, nullptr, &S::minHoleWidthModificationMinValueInterpolation,
     &S::maxHoleWidthModificationMinValueInterpolation, S::MIN_HOLE_WIDTH_MODIFICATION_MIN_VALUE_LIMIT,
     S::MAX_HOLE_WIDTH_MODIFICATION_MIN_VALUE_LIMIT},
    {&S::shakeCycleTime, nullptr, &S::minShakeCycleTimeInterpolation, &S::maxShakeCycleTimeInterpolation,
     S::MIN_SHAKE_CYCLE_TIME_LIMIT, S::MAX_SHAKE_CYCLE_TIME_LIMIT},
    {&S::shakeAmplitude, nullptr, &S::minShakeAmplitudeInterpolation, &S::maxShakeAmplitudeInterpolation,
     S::MIN_SHAKE_AMPLITUDE_LIMIT, S::MAX_SHAKE_AMPLITUDE_LIMIT},
}};

}  // namespace

// Resolves the base, interpolates it over the obstacles and clamps the result last. Where the base
// is a range it is drawn on each call, so asking twice for the same obstacle can give two values.
// An index beyond the table throws.
float SegmentBase::InterpolatedParameterValue(std::size_t parameter, int i) {
    const InterpolatedParameter& p = kParameters.at(parameter);
    const float base = p.baseMax != nullptr ? uniform(this->*p.base, this->*p.baseMax) : this->*p.base;
    return std::clamp(
        CalculateFloatPropertyInterpolatedValue(i + p.indexOffset, base, this->*p.minInterpolation,
                                                this->*p.maxInterpolation, ObstaclesCount + p.indexOffset),
        p.lowerLimit, p.upperLimit);
}

float SegmentBase::GetObstacleHoleWidth(int i) {
    return InterpolatedParameterValue(kHoleWidth, i);
}

// The offset of -1 applies to index and count alike: with 5 obstacles, i = 1 gives t = 0/3 and i =
// 4 gives 3/3, so the four gaps span the full interpolation.
float SegmentBase::GetDistanceBetweenObstacles(int i) {
    return InterpolatedParameterValue(kDistanceBetweenObstacles, i);
}

float SegmentBase::GetMovementSpeed(int i) {
    return InterpolatedParameterValue(kMovementSpeed, i);
}

float SegmentBase::GetLeftMovementLimitOffset(int i) {
    return InterpolatedParameterValue(kLeftMovementLimitOffset, i);
}

float SegmentBase::GetRightMovementLimitOffset(int i) {
    return InterpolatedParameterValue(kRightMovementLimitOffset, i);
}

float SegmentBase::GetHoleWidthModificationValuePerSecond(int i) {
    return InterpolatedParameterValue(kHoleWidthModificationValuePerSecond, i);
}

float SegmentBase::GetHoleWidthModificationMinValue(int i) {
    return InterpolatedParameterValue(kHoleWidthModificationMinValue, i);
}

float SegmentBase::GetShakeCycleTime(int i) {
    return InterpolatedParameterValue(kShakeCycleTime, i);
}

// Copies what does not depend on the obstacle's index. A curve that may be reversed at random has
// its coin tossed here, and the record holds the outcome.
void SegmentBase::FillRotation(ObstacleRotationProperties& rotation,
                               const SegmentRotationProperties& tuning) {
    rotation.RotationSpeedInterpolationCurve = tuning.RotationSpeedInterpolationCurve();
    rotation.IsRotationSpeedInterpolationCurveReversed =
        tuning.GetIsRotationSpeedInterpolationCurveReversed();
    rotation.IsRotationLimited = tuning.IsRotationLimited();
}

// Writes the part of a record that needs no obstacle index, with one draw of the speed curve per
// call. FillShake, FillObstacleRotations and FillMovement write the values that vary from obstacle
// to obstacle.
void SegmentBase::FillSharedMotion(ObstacleBaseProperties& record) {
    record.IsReversed = IsReversed;
    record.IsShaking = isShaking;
    record.ShakeCurve = shakeCurve_;
    record.ShakeDirection = shakeDirection;
    record.SpeedInterpolationCurve = GetRandomSpeedInterpolationCurve();
    record.IsSpeedInterpolationCurveReversed = GetIsSpeedInterpolationCurveReversed();
    FillRotation(record.Rotation, rotationProperties);
    FillRotation(record.GfxRotation, gfxRotationProperties);
}

void SegmentBase::FillShake(int i, ObstacleBaseProperties& record) {
    record.ShakeCycleTime = GetShakeCycleTime(i);
    record.ShakeAmplitude = GetShakeAmplitude(i);
    // Without the random setting each shake starts in the positive direction.
    record.ShakeStartDirection =
        randomShakeStartDirection ? (Extensions::GetBoolRandomValue() ? 1.0f : -1.0f) : 1.0f;
}

// Call it once per obstacle and in layout order, because both GetRotationDirection calls advance
// their switch counters.
void SegmentBase::FillObstacleRotations(int i, ObstacleBaseProperties& record, bool withGfxInitialRotation) {
    record.Rotation.RotationSpeed = rotationProperties.GetRotationSpeed(i);
    record.Rotation.RotationDirection = rotationProperties.GetRotationDirection();
    record.Rotation.InitialRotationZ = rotationProperties.GetInitialRotationZ(i);
    record.Rotation.NormalizedRotationPositionX = rotationProperties.GetNormalizedRotationPositionX();
    rotationProperties.CalculateRotationLimitAngles(i, record.Rotation);
    record.GfxRotation.RotationSpeed = gfxRotationProperties.GetRotationSpeed(i);
    record.GfxRotation.RotationDirection = gfxRotationProperties.GetRotationDirection();
    // When this is off, the record keeps the initial angle it already had, so the caller is in
    // charge of that value.
    if (withGfxInitialRotation) {
        record.GfxRotation.InitialRotationZ = gfxRotationProperties.GetInitialRotationZ(i);
    }
    gfxRotationProperties.CalculateRotationLimitAngles(i, record.GfxRotation);
}

// Steps the record from the previous obstacle to this one: it reads the hole target and the
// direction left there and overwrites them. The record must therefore be carried along from
// obstacle to obstacle, not started afresh.
void SegmentBase::FillMovement(int i, ObstacleBaseProperties& record) {
    // A record without a hole target stays without one; the chain starts only if the caller has
    // put in an initial value.
    if (record.NormalizedHoleTargetPositionX.has_value()) {
        record.NormalizedHoleTargetPositionX =
            GetNextNormalizedHoleTargetPositionX(*record.NormalizedHoleTargetPositionX, i);
    }
    record.MovementSpeed = GetMovementSpeed(i);
    record.MovementDirection = GetMovementDirection(record.MovementDirection);
    record.LeftMovementLimitOffset = GetLeftMovementLimitOffset(i);
    record.RightMovementLimitOffset = GetRightMovementLimitOffset(i);
}

// Clears what a previous layout left and sets Height to the gap before the first obstacle. A
// negative count is treated as zero rows, as it would otherwise turn into a huge unsigned size.
// The reserved sizes only save reallocations; both lists may grow past them.
void SegmentBase::BeginLayout(std::size_t obstaclesPerRow) {
    const auto rows = static_cast<std::size_t>(std::max(ObstaclesCount, 0));
    Obstacles.clear();
    Obstacles.reserve(rows * obstaclesPerRow);
    Height = distanceBeforeObstacles;
    PlayerDashPositions.clear();
    PlayerDashPositions.reserve(rows + 2);
}

// The trailing distance has to be added first, because the closing dash position is placed
// relative to the full Height.
void SegmentBase::FinishLayout() {
    Height += distanceAfterObstacles;
    AddLastPlayerDashPosition();
}

float SegmentBase::GetShakeAmplitude(int i) {
    return InterpolatedParameterValue(kShakeAmplitude, i);
}

// With the random setting each call tosses a new coin; otherwise it returns the tuned direction's
// integer value as a float.
float SegmentBase::GetInitialDirection() {
    if (useRandomMovementDirection) {
        return Extensions::GetBoolRandomValue() ? 1.0f : -1.0f;
    }
    return static_cast<float>(static_cast<int>(movementDirection));
}

// Without cycling the previous direction is ignored. With it, a run length of 2 and a start at 1
// give 1, 1, -1, and then a new run length is drawn. Each call counts one obstacle, so ask once
// per obstacle.
float SegmentBase::GetMovementDirection(float previousMovementDirection) {
    if (!isMovementDirectionCycledBetweenObstacles) {
        return GetInitialDirection();
    }
    if (currentPassedObstaclesForMovementDirectionSwitch == passedObstaclesForMovementDirectionSwitch) {
        currentPassedObstaclesForMovementDirectionSwitch = 0;
        passedObstaclesForMovementDirectionSwitch = uniformInclusive(
            minPassedObstaclesForMovementDirectionSwitch, maxPassedObstaclesForMovementDirectionSwitch);
        // The obstacle that flips is already the first of the new run, so the count starts at 1
        // and not at 0.
        currentPassedObstaclesForMovementDirectionSwitch = 1;
        return previousMovementDirection == 1.0f ? -1.0f : 1.0f;
    }
    ++currentPassedObstaclesForMovementDirectionSwitch;
    return previousMovementDirection;
}

// Returns null if the segment has no speed curves, so callers have to cope with a missing curve.
CurvePtr SegmentBase::GetRandomSpeedInterpolationCurve() {
    if (speedCurves_.empty()) {
        return nullptr;
    }
    return speedCurves_[static_cast<std::size_t>(
        Extensions::uniformIndex(0, static_cast<int>(speedCurves_.size())))];
}

bool SegmentBase::GetIsSpeedInterpolationCurveReversed() {
    return curveReversed(speedInterpolationCurveType);
}

// Only manual hole control has a target other than 0. A value set from outside wins over the
// random draw and is used as it stands, without a clamp to the tuned range.
std::optional<float> SegmentBase::GetInitialNormalizedHoleTargetPositionX() {
    if (segmentCenteringType != SegmentCenteringType::ManualHoleControl) {
        return 0.0f;
    }
    if (OverrideInitialNormHoleTargetPositionX.has_value()) {
        return OverrideInitialNormHoleTargetPositionX;
    }
    return uniform(minNormalizedHoleTargetPositionX, maxNormalizedHoleTargetPositionX);
}

// Picks the next hole at a distance between oMin and oMax from the previous one, on either side,
// within the normalized range. Both distances are themselves interpolated over the segment, from
// their start to their end values.
std::optional<float> SegmentBase::GetNextNormalizedHoleTargetPositionX(float previous, int obstacleIndex) {
    if (segmentCenteringType != SegmentCenteringType::ManualHoleControl) {
        return 0.0f;
    }
    // The min and max with 0 express the end value as offsets from the start in either direction.
    // From 0.2 to 0.6 the offsets are 0 and 0.4, and the value rises; from 0.6 to 0.2 they are
    // -0.4 and 0, and it falls.
    const float oMin = CalculateFloatPropertyInterpolatedValue(
        obstacleIndex, minStartOffsetBetweenHolesNormalized,
        std::min(0.0f, minEndOffsetBetweenHolesNormalized - minStartOffsetBetweenHolesNormalized),
        std::max(0.0f, minEndOffsetBetweenHolesNormalized - minStartOffsetBetweenHolesNormalized),
        ObstaclesCount);
    const float oMax = CalculateFloatPropertyInterpolatedValue(
        obstacleIndex, maxStartOffsetBetweenHolesNormalized,
        std::min(0.0f, maxEndOffsetBetweenHolesNormalized - maxStartOffsetBetweenHolesNormalized),
        std::max(0.0f, maxEndOffsetBetweenHolesNormalized - maxStartOffsetBetweenHolesNormalized),
        ObstaclesCount);
    const float L = minNormalizedHoleTargetPositionX;
    const float R = maxNormalizedHoleTargetPositionX;
    // std::clamp needs its lower bound first, so the two limits are sorted in case the tuning has
    // them swapped.
    const auto clamp = [&](float x) { return std::clamp(x, std::min(L, R), std::max(L, R)); };
    // The next hole may lie in [a, b] to the left or [c, d] to the right. For a previous 0.5,
    // distances 0.2 to 0.8 and limits of -1 and 1, these are [-0.3, 0.3] and [0.7, 1].
    const float a = clamp(previous - oMax);
    const float b = clamp(previous - oMin);
    const float c = clamp(previous + oMin);
    const float d = clamp(previous + oMax);
    const float leftRoom = b - a;
    const float rightRoom = d - c;
    float result = 0.0f;
    if (leftRoom > 0.0f && rightRoom > 0.0f) {
        // One draw over both stretches laid end to end makes each spot equally likely. With 0.6 of
        // room on the left and 0.3 on the right, r = 0.7 lies 0.1 into the right one, which gives
        // 0.8 if c is 0.7.
        const float r = uniform(0.0f, leftRoom + rightRoom);
        result = r <= leftRoom ? a + r : c + (r - leftRoom);
    } else if (leftRoom > 0.0f) {
        result = a + uniform(0.0f, leftRoom);
    } else if (rightRoom > 0.0f) {
        result = c + uniform(0.0f, rightRoom);
    } else {
        // Neither side has any width, for example when both distances are equal. The hole then
        // moves towards the middle: from 0.5 with a distance of 0.4 it goes to 0.1 and not to 0.9.
        result = previous > 0.0f ? a : d;
    }
    if (holeTargetPosType != TargetPositionsType::NormalizedRange) {
        SnapToClosestHoleTargetPosition(result);
    }
    return result;
}

// On a tie the first point wins because the comparison is strict; the points ascend, so that is
// the lower one: with -1, 0 and 1, a target of 0.5 becomes 0. With no points the target is left as
// it is.
void SegmentBase::SnapToClosestHoleTargetPosition(float& targetPositionToSnap) {
    float best = std::numeric_limits<float>::max();
    float snapped = targetPositionToSnap;
    for (const float point : holeTargetPositions_) {
        const float distance = std::abs(point - targetPositionToSnap);
        if (distance < best) {
            best = distance;
            snapped = point;
        }
    }
    targetPositionToSnap = snapped;
}

}  // namespace game
