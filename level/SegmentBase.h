#pragma once
// SegmentBase: one piece of the course, on the root of a segment template. The spawner instantiates it
// above the previous segment and calls Init, which draws the obstacle count, lets the kind build its
// chain of obstacles and dash positions (InstantiateObstacles) and starts the slide-in from 3 units above
// the resting place; Activate then tells every obstacle how many seconds remain until the ship passes it,
// predicted from the ship's dash speeds and idle drift, so that each obstacle can place itself where its
// hole meets the ship. Obstacles that fell below the view are destroyed a moment later, and the segment
// object goes with its last obstacle.
//
// The tuning fields are the template's (content); the per-obstacle getters turn them into values that
// change along the chain (a ramp, a peak or the segment's own curve). Kinds derive from it and build
// their own chains (StandardSegment and the others); a plain SegmentBase builds nothing.

#include "engine/Colour.h"
#include "engine/Component.h"
#include "engine/Curve.h"
#include "engine/RoutineHandle.h"
#include "engine/Template.h"
#include "engine/TypeRegistry.h"
#include "engine/WeakHandle.h"
#include "level/SegmentGroup.h"
#include "level/SegmentGroupType.h"
#include "run/DashPositionBase.h"
#include "world/ObstacleBaseProperties.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace game {

class InterpolationCurve;
class ManyInOneSegment;
class ObstacleBase;
class ObstacleGFXBase;
class SegmentBase;

enum class SegmentCenteringType : int {
    CenterHole = 0,
    CenterHoleObsolete = 1,
    CenterSegmentContinuous = 2,
    ManualHoleControl = 3
};
// The number of snapping points of a hole target (NormalizedRange: none, any point of the range).
enum class TargetPositionsType : int {
    NormalizedRange = 0,
    TwoPoints = 2,
    ThreePoints = 3,
    FourPoints = 4,
    FivePoints = 5
};
enum class InterpolationDirection : int { Increasing = 0, Decreasing = 1 };

// Rotation tuning of one part of a segment's obstacles (the body, its visual, the visual's parts).
class SegmentRotationProperties {
public:
    static constexpr float MIN_OBSTACLE_ROTATION_SPEED_LIMIT = 0.0f;
    static constexpr float MAX_OBSTACLE_ROTATION_SPEED_LIMIT = 720.0f;
    static constexpr float MIN_OBSTACLE_ROTATION_LIMIT = -180.0f;
    static constexpr float MAX_OBSTACLE_ROTATION_LIMIT = 180.0f;
    static constexpr float MIN_NORMALIZED_ROTATION_POSITION_LIMIT = -2.0f;
    static constexpr float MAX_NORMALIZED_ROTATION_POSITION_LIMIT = 2.0f;
    static constexpr int MIN_PASSED_OBSTACLES_FOR_ROTATION_DIRECTION_SWITCH_LIMIT = 1;
    static constexpr int MAX_PASSED_OBSTACLES_FOR_ROTATION_DIRECTION_SWITCH_LIMIT = 10;

    // The owning segment: set by the segment itself (its count and interpolation are used).
    SegmentBase* segment = nullptr;
    float minRotationSpeed = 0.0f;
    float maxRotationSpeed = 0.0f;
    engine::Curve rotationSpeedInterpolationCurve;  // no keys: none
    InterpolationCurveType rotationSpeedInterpolationCurveType = InterpolationCurveType::Unchanged;
    float minInitialRotationZ = 0.0f;
    float maxInitialRotationZ = 0.0f;
    bool flipOddObstacleInitialRotationBy180 = false;
    float minNormalizedRotationPositionX = 0.0f;
    float maxNormalizedRotationPositionX = 0.0f;
    game::RotationDirection rotationDirection = game::RotationDirection::AntiClockwise;
    bool switchRotationDirection = false;
    int minPassedObstaclesForRotationDirectionSwitch = 1;
    int maxPassedObstaclesForRotationDirectionSwitch = 1;
    bool isRotationLimited = false;
    float minRotationLimitAngle = -30.0f;
    float maxRotationLimitAngle = 30.0f;
    float minRotationInterpolation = 0.0f;
    float maxRotationInterpolation = 0.0f;
    float minInitialRotationInterpolation = 0.0f;
    float maxInitialRotationInterpolation = 0.0f;
    float minMinRotationLimitAngleInterpolation = 0.0f;
    float maxMinRotationLimitAngleInterpolation = 0.0f;
    float minMaxRotationLimitAngleInterpolation = 0.0f;
    float maxMaxRotationLimitAngleInterpolation = 0.0f;

    int currentPassedObstaclesForRotationDirectionSwitch = 0;
    int passedObstaclesForRotationDirectionSwitch = 0;

    // Draws the first switch threshold.
    void Init();
    [[nodiscard]] float GetInitialRotationZ(int obstacleIndex) const;
    [[nodiscard]] float GetNormalizedRotationPositionX() const;
    [[nodiscard]] float GetRotationSpeed(int obstacleIndex) const;
    void CalculateRotationLimitAngles(int obstacleIndex, ObstacleRotationProperties& obstacleRotation) const;
    // -1 or 1; counts the obstacle for the direction switch.
    float GetRotationDirection();
    [[nodiscard]] bool GetIsRotationSpeedInterpolationCurveReversed() const;
    [[nodiscard]] game::RotationDirection RotationDirection() const { return rotationDirection; }
    void setRotationDirection(game::RotationDirection direction) { rotationDirection = direction; }
    [[nodiscard]] bool IsRotationLimited() const { return isRotationLimited; }
    // The speed curve, none without keys (built once per record).
    [[nodiscard]] const CurvePtr& RotationSpeedInterpolationCurve() const;

private:
    mutable CurvePtr builtCurve_;
    mutable bool curveBuilt_ = false;
};

class SegmentBase : public engine::Component {
public:
    static constexpr float MIN_DISTANCE_BETWEEN_OBSTACLES_LIMIT = -5.0f;
    static constexpr float MAX_DISTANCE_BETWEEN_OBSTACLES_LIMIT = 10.0f;
    static constexpr float MIN_OBSTACLE_HOLE_WIDTH_LIMIT = 0.0f;
    static constexpr float MAX_OBSTACLE_HOLE_WIDTH_LIMIT = 20.0f;
    static constexpr float MIN_OBSTACLE_MOVEMENT_SPEED_LIMIT = 0.0f;
    static constexpr float MAX_OBSTACLE_MOVEMENT_SPEED_LIMIT = 40.0f;
    static constexpr float MIN_HOLE_WIDTH_MODIFICATION_VALUE_PER_SECOND_LIMIT = 0.0f;
    static constexpr float MAX_HOLE_WIDTH_MODIFICATION_VALUE_PER_SECOND_LIMIT = 20.0f;
    static constexpr float MIN_HOLE_WIDTH_MODIFICATION_MIN_VALUE_LIMIT = 0.0f;
    static constexpr float MAX_HOLE_WIDTH_MODIFICATION_MIN_VALUE_LIMIT = 5.0f;
    static constexpr float MIN_OFFSET_BETWEEN_HOLES_NORMALIZED_LIMIT = 0.0f;
    static constexpr float MAX_OFFSET_BETWEEN_HOLES_NORMALIZED_LIMIT = 2.0f;
    static constexpr float MIN_MOVEMENT_LIMIT_OFFSET = -3.24f;
    static constexpr float MAX_MOVEMENT_LIMIT_OFFSET = 10.0f;
    static constexpr float INITIAL_POSITION_OFFSET_AMOUNT = 3.0f;
    static constexpr float MOVE_TO_INITIAL_POSITION_SPEED_NORMALIZED = 0.3333f;
    static constexpr float MIN_SHAKE_CYCLE_TIME_LIMIT = 0.05f;
    static constexpr float MAX_SHAKE_CYCLE_TIME_LIMIT = 5.0f;
    static constexpr float MIN_SHAKE_AMPLITUDE_LIMIT = 0.05f;
    static constexpr float MAX_SHAKE_AMPLITUDE_LIMIT = 20.0f;
    static constexpr float DESTROY_OBSTACLE_DELAY = 0.1f;
    static constexpr float SAFE_DASH_POSITION_Y_OFFSET = 0.6f;

    SegmentBase();
    ~SegmentBase() override;
    static void registerType(engine::TypeRegistry& types);

    /* TUNING (content) */
    int DifficultyIndex = 0;
    glm::vec2 overrideSpeed{0.0f};
    engine::Colour overrideColor = engine::Colour::clear();
    float distanceBeforeObstacles = 0.0f;
    float distanceAfterObstacles = 0.0f;
    float minDistanceBetweenObstacles = 3.0f;
    float maxDistanceBetweenObstacles = 3.0f;
    int minObstaclesCount = 5;
    int maxObstaclesCount = 5;
    bool isPlayerAbleToDashBetweenObstacles = false;
    float dashBetweenObstaclesOffset = 0.0f;
    bool isPlayerAbleToDashInsideObstacles = false;
    bool dashInsideObstaclesOnlyOnce = false;
    bool dashInsideObstaclesWithoutLast = false;
    float dashInsideObstaclesOffset = 0.0f;
    bool enableDashPositionAfterSegment = true;
    bool EnableCollectablesAfterSegment = true;
    bool enableExtraReactionTime = false;
    float minSafeDashPosition = 0.5f;
    float maxSafeDashPosition = 1.0f;
    bool isXScaleReversedRandomly = false;
    bool playActionSounds = true;
    bool forceIsCollect = false;
    // A dash into the segment's last dash position is a long-distance dash with the ship's own curve.
    bool useAlternativeDashCurve = false;
    std::shared_ptr<const engine::Template> obstacleTemplate;
    std::shared_ptr<const engine::Template> overrideObstacleGfx;
    std::vector<engine::Curve> speedInterpolationCurves;
    InterpolationCurveType speedInterpolationCurveType = InterpolationCurveType::Unchanged;
    engine::Curve segmentInterpolationCurve;  // no keys: none
    engine::Curve shakeCurve;
    float minObstaclesSpeed = 1.0f;
    float maxObstaclesSpeed = 1.0f;
    float leftMovementLimitOffset = 0.0f;
    float rightMovementLimitOffset = 0.0f;
    bool useRandomMovementDirection = true;
    game::MovementDirection movementDirection = game::MovementDirection::Left;
    bool isMovementDirectionCycledBetweenObstacles = false;
    int minPassedObstaclesForMovementDirectionSwitch = 1;
    int maxPassedObstaclesForMovementDirectionSwitch = 1;
    bool isShaking = false;
    float shakeCycleTime = 0.4f;
    float minShakeCycleTimeInterpolation = 0.0f;
    float maxShakeCycleTimeInterpolation = 0.0f;
    float shakeAmplitude = 0.1f;
    float minShakeAmplitudeInterpolation = 0.0f;
    float maxShakeAmplitudeInterpolation = 0.0f;
    bool randomShakeStartDirection = false;
    game::ShakeDirection shakeDirection = game::ShakeDirection::Horizontal;
    bool calculateForChainDashing = false;
    float minObstaclesHoleWidth = 2.0f;
    float maxObstaclesHoleWidth = 2.0f;
    bool modifyHoleWidthOverTime = false;
    bool startHoleWidthModificationWhenPlayerEntersSegment = false;
    engine::Curve modifyHoleWidthOverTimeCurve;
    float holeWidthModificationValuePerSecond = 1.0f;
    float minHoleWidthModificationValuePerSecondInterpolation = 0.0f;
    float maxHoleWidthModificationValuePerSecondInterpolation = 0.0f;
    float holeWidthModificationMinValue = 0.0f;
    float minHoleWidthModificationMinValueInterpolation = 0.0f;
    float maxHoleWidthModificationMinValueInterpolation = 0.0f;
    SegmentCenteringType segmentCenteringType = SegmentCenteringType::CenterHole;
    TargetPositionsType holeTargetPosType = TargetPositionsType::NormalizedRange;
    float minNormalizedHoleTargetPositionX = -1.0f;
    float maxNormalizedHoleTargetPositionX = 1.0f;
    float minStartOffsetBetweenHolesNormalized = 0.0f;
    float maxStartOffsetBetweenHolesNormalized = 2.0f;
    float minEndOffsetBetweenHolesNormalized = 0.0f;
    float maxEndOffsetBetweenHolesNormalized = 2.0f;
    SegmentRotationProperties rotationProperties;
    SegmentRotationProperties gfxRotationProperties;
    SegmentRotationProperties gfxPartsRotationProperties;
    float minNormHeightForInterpolation = 1.0f;
    float maxNormHeightForInterpolation = 1.0f;
    float minSpeedInterpolation = 0.0f;
    float maxSpeedInterpolation = 0.0f;
    float minHoleWidthInterpolation = 0.0f;
    float maxHoleWidthInterpolation = 0.0f;
    float minDistanceBetweenObstaclesInterpolation = 0.0f;
    float maxDistanceBetweenObstaclesInterpolation = 0.0f;
    float minLeftMovementLimitOffsetInterpolation = 0.0f;
    float maxLeftMovementLimitOffsetInterpolation = 0.0f;
    float minRightMovementLimitOffsetInterpolation = 0.0f;
    float maxRightMovementLimitOffsetInterpolation = 0.0f;

    /* RUN STATE (public: the kinds and the spawner read and write it) */
    // The group it came from; nullptr for a segment placed without one.
    const game::SegmentGroup* SegmentGroup = nullptr;
    // The segment spawned after this one (none once it is gone).
    engine::WeakComponent<SegmentBase> NextSegment;
    glm::vec3 SegmentPosition{0.0f};
    bool IsReversed = false;
    std::optional<float> OverrideInitialNormHoleTargetPositionX;
    int InterpolationObstacleIndexOffset = 0;
    int InterpolationObstaclesCountOffset = 0;
    DashPositionPtr PlayerDashPositionBeforeSegment;
    // In the order the ship meets them.
    std::vector<DashPositionPtr> PlayerDashPositions;
    // Bottom first. The segment owns them and takes each out of the list when it destroys it.
    std::vector<ObstacleBase*> Obstacles;
    // The composite segment that owns this sub-segment; none for a top-level segment.
    SegmentBase* ParentManyInOne = nullptr;
    int ObstaclesCount = 0;
    float Height = 0.0f;
    // The template it was made from, when the segment cache may take it back (see IsReusable).
    std::shared_ptr<const engine::Template> SourceTemplate;

    /* LIFE */
    // Whether this kind resets all of its state in ResetForReuse; other kinds are destroyed on release.
    [[nodiscard]] virtual bool IsReusable() const { return false; }
    // Back to the state of a fresh copy before Init (authored: the template's own segment, for the
    // tuning a run changes); the lists keep their memory.
    virtual void ResetForReuse(const SegmentBase& authored);
    // A segment built of other segments hands them back to the segment cache, each on its own (the
    // cache calls it first when it takes the segment back).
    virtual void ReleaseSubSegments() {}
    virtual void Init(bool isFirstInSegmentsGroup, bool moveToInitialPosition,
                      const game::SegmentGroup* segmentGroup);
    // How many obstacles (and visuals) one instance can need; a plain segment needs none.
    [[nodiscard]] virtual int GetPoolsSize() { return 0; }
    // Asks the segment cache to prepare GetPoolsSize() visuals and obstacles.
    virtual void CreatePools() {}
    virtual void DestroyObstacleDelayed(ObstacleBase* obstacle);
    // Destroys every obstacle (and so the segment object); a segment without obstacles is destroyed too.
    virtual void DestroySelf();
    // The ship entered a dash position of the segment: its obstacles hear it (the segment acts once).
    virtual void NotifyObstaclesPlayerEnteredSegment();
    virtual void DestroyObstacle(ObstacleBase* obstacle);
    virtual void NotifyAllObstaclesForSegmentMovementCompletion();
    virtual void Activate();

    /* LAYOUT (the kinds' builders) */
    virtual void InstantiateObstacles() {}
    // An instance of obstacleTemplate from the segment cache, parented here and active.
    virtual ObstacleBase& GetObstacleInstance();
    // The centre of the next obstacle: on top of the height built so far.
    [[nodiscard]] virtual glm::vec3 GetObstaclePosition(float gfxHeight);
    virtual void ReverseScaleX();
    virtual void CenterOnPlayer();
    // A new idle dash position of this segment; it becomes the spawner's LastDashPosition.
    DashPositionPtr CreateIdleDashPosition(glm::vec3 position, bool shouldActivateNextSegment,
                                           bool isDashInside);
    virtual void AddPlayerDashPositionInsideSegment(ObstacleBase& obstacle, ObstacleBase* previousObstacle,
                                                    bool isLastObstacle,
                                                    const std::vector<ObstacleBase*>* obstacleSiblings);
    virtual void AddLastPlayerDashPosition();

    /* ACTIVATION TIMING */
    [[nodiscard]] virtual float GetAverageDashSpeedBetweenPositionsY(float lowerPositionY,
                                                                     float higherPositionY,
                                                                     float normalizedDashStartPositionY);
    virtual float GetSafeDashPositionY(DashPositionBase& dashPosition, float maxDashStartPositionY);
    [[nodiscard]] virtual float GetIdleTimeToSafeDashPositionY(const DashPositionBase& dashPosition,
                                                               float safeDashStartPointY);

    /* PER-OBSTACLE PARAMETERS */
    // A rotation record from its tuning: the curve, whether it runs reversed, whether it is limited.
    static void FillRotation(ObstacleRotationProperties& rotation, const SegmentRotationProperties& tuning);
    // What every kind's obstacle record shares: reversal, shake, the speed curve drawn for this segment and
    // both rotations.
    void FillSharedMotion(ObstacleBaseProperties& record);
    // The shake of obstacle i: its cycle, amplitude and (when randomShakeStartDirection) a random start sign.
    void FillShake(int i, ObstacleBaseProperties& record);
    // The rotation of the body (with its pivot) and of the visual for obstacle i. withGfxInitialRotation
    // false leaves the visual's initial angle to the caller (a platform row draws one per platform).
    void FillObstacleRotations(int i, ObstacleBaseProperties& record, bool withGfxInitialRotation = true);
    // The movement of obstacle i in a chain: the next hole target, speed, direction and side limits.
    void FillMovement(int i, ObstacleBaseProperties& record);
    // A build's start: no obstacles or dash positions yet (room for obstaclesPerRow per row and a dash
    // position before each row and the last), the height up to the first obstacle.
    void BeginLayout(std::size_t obstaclesPerRow = 1);
    // A build's end: the height after the last obstacle and the segment's last dash position.
    void FinishLayout();
    [[nodiscard]] virtual std::optional<float> GetInitialNormalizedHoleTargetPositionX();
    [[nodiscard]] virtual std::optional<float> GetNextNormalizedHoleTargetPositionX(
        float previousNormalizedHoleTargetPositionX, int obstacleIndex);
    [[nodiscard]] virtual float GetObstacleHoleWidth(int i);
    [[nodiscard]] virtual float GetDistanceBetweenObstacles(int i);
    [[nodiscard]] virtual float GetMovementSpeed(int i);
    [[nodiscard]] virtual float GetLeftMovementLimitOffset(int i);
    [[nodiscard]] virtual float GetRightMovementLimitOffset(int i);
    [[nodiscard]] virtual float GetHoleWidthModificationValuePerSecond(int i);
    [[nodiscard]] virtual float GetHoleWidthModificationMinValue(int i);
    [[nodiscard]] virtual float GetInitialDirection();
    [[nodiscard]] virtual float GetMovementDirection(float previousMovementDirection);
    [[nodiscard]] virtual CurvePtr GetRandomSpeedInterpolationCurve();
    [[nodiscard]] virtual bool GetIsSpeedInterpolationCurveReversed();
    [[nodiscard]] virtual float GetShakeCycleTime(int i);
    [[nodiscard]] virtual float GetShakeAmplitude(int i);
    // The value of one of the per-obstacle parameters above (their table is in the .cpp) for obstacle i:
    // its base interpolated over the obstacles, held to its limits.
    [[nodiscard]] float InterpolatedParameterValue(std::size_t parameter, int i);
    virtual void SnapToClosestHoleTargetPosition(float& targetPositionToSnap);
    [[nodiscard]] virtual float CalculateFloatPropertyInterpolatedValue(int obstacleIndex,
                                                                        float basePropertyValue,
                                                                        float minPropertyValue,
                                                                        float maxPropertyValue,
                                                                        int obstaclesCount);
    [[nodiscard]] float InterpolatePropertyWithSegmentCurve(float min, float max, float normalizedHeight,
                                                            InterpolationDirection direction) const;
    [[nodiscard]] float InterpolatePropertyDependingOnPeakHeight(float min, float max, float normalizedHeight,
                                                                 InterpolationDirection direction) const;

    /* SOUNDS (the audio director) */
    void PlayAmbientSounds();
    void StopAmbientSounds();
    void EnableGlobalSoundEvents();
    void DisableGlobalSoundEvents();

    /* READS */
    [[nodiscard]] bool UseAlternativeDashCurve() const { return useAlternativeDashCurve; }
    [[nodiscard]] bool EnableDashPositionAfterSegment() const { return enableDashPositionAfterSegment; }
    [[nodiscard]] float DistanceBeforeObstacles() const { return distanceBeforeObstacles; }
    [[nodiscard]] float DistanceAfterObstacles() const { return distanceAfterObstacles; }
    [[nodiscard]] float MaxDistanceBetweenObstacles() const { return maxDistanceBetweenObstacles; }
    [[nodiscard]] int MaxObstaclesCount() const { return maxObstaclesCount; }
    [[nodiscard]] bool IsPlayerAbleToDashInsideObstacles() const { return isPlayerAbleToDashInsideObstacles; }
    [[nodiscard]] bool PlayActionSounds() const { return playActionSounds; }
    [[nodiscard]] bool StartHoleWidthModificationWhenPlayerEntersSegment() const {
        return startHoleWidthModificationWhenPlayerEntersSegment;
    }
    [[nodiscard]] bool HasNotifiedObstaclesPlayerEnteredSegment() const {
        return hasNotifiedObstaclesPlayerEnteredSegment_;
    }
    [[nodiscard]] bool IsActivated() const { return isActivated_; }
    [[nodiscard]] bool IsFirstInSegmentsGroup() const { return isFirstInSegmentsGroup_; }
    [[nodiscard]] float NormHeightForInterpolation() const { return normHeightForInterpolation_; }
    void setNormHeightForInterpolation(float value) { normHeightForInterpolation_ = value; }
    [[nodiscard]] const std::vector<float>& HoleTargetPositions() const { return holeTargetPositions_; }
    [[nodiscard]] bool hasGroupType(SegmentGroupType type) const {
        return SegmentGroup != nullptr && SegmentGroup->SegmentGroupType() == type;
    }
    // The segment's interpolation curve, none without keys.
    [[nodiscard]] const CurvePtr& SegmentInterpolationCurve() const { return segmentCurve_; }

    void awake() override;
    void onDestroy() override;

protected:
    // The creation step: snapping points of a hole target, the curves built from the tuning. It links the
    // rotation records to this segment again every time: content replaces them whole, link included.
    virtual void OnCreated();
    engine::Routine MoveToInitialPositionRoutine();
    engine::Routine CenterOnPlayerRoutine();
    engine::Routine DestroyObstacleDelayedRoutine(ObstacleBase* obstacle);
    engine::Routine NotifyMovementCompletionSoonRoutine();
    virtual void ActivateNormalDashing();
    virtual void ActivateChainDashing();
    // The lead time: what is left of the ship's dash toward PlayerDashPositionBeforeSegment.
    [[nodiscard]] float LeadTime();
    // A curve built from content keys, none without keys.
    [[nodiscard]] static CurvePtr buildCurve(const engine::Curve& keys);

    bool isFirstInSegmentsGroup_ = false;
    float normHeightForInterpolation_ = 1.0f;
    bool isActivated_ = false;
    std::vector<float> holeTargetPositions_;
    int currentPassedObstaclesForMovementDirectionSwitch = 0;
    int passedObstaclesForMovementDirectionSwitch = 0;
    std::string activeAmbientSound_;
    bool hasActiveAmbientRotationSound_ = false;
    bool hasNotifiedObstaclesPlayerEnteredSegment_ = false;
    CurvePtr segmentCurve_;
    CurvePtr shakeCurve_;
    CurvePtr holeWidthCurve_;
    std::vector<CurvePtr> speedCurves_;
    // Every speed curve built at creation: a composite narrows speedCurves_ for its piece, reuse widens it.
    std::vector<CurvePtr> builtSpeedCurves_;
    bool created_ = false;

    void linkRotationProperties();
};

// The tuning fields of every segment kind, for the kinds' own registrations:
//   registerSegmentFields(types.component<StandardSegment>("StandardSegment"));
void registerSegmentEnums(engine::TypeRegistry& types);
template <class T>
void registerSegmentFields(engine::TypeBuilder<T> builder) {
    const auto field = []<class F>(engine::TypeBuilder<T>& b, const char* name, F SegmentBase::*member) {
        b.field(name, static_cast<F T::*>(member));
    };
    field(builder, "difficultyIndex", &SegmentBase::DifficultyIndex);
    field(builder, "overrideSpeed", &SegmentBase::overrideSpeed);
    field(builder, "overrideColor", &SegmentBase::overrideColor);
    field(builder, "distanceBeforeObstacles", &SegmentBase::distanceBeforeObstacles);
    field(builder, "distanceAfterObstacles", &SegmentBase::distanceAfterObstacles);
    field(builder, "minDistanceBetweenObstacles", &SegmentBase::minDistanceBetweenObstacles);
    field(builder, "maxDistanceBetweenObstacles", &SegmentBase::maxDistanceBetweenObstacles);
    field(builder, "minObstaclesCount", &SegmentBase::minObstaclesCount);
    field(builder, "maxObstaclesCount", &SegmentBase::maxObstaclesCount);
    field(builder, "isPlayerAbleToDashBetweenObstacles", &SegmentBase::isPlayerAbleToDashBetweenObstacles);
    field(builder, "dashBetweenObstaclesOffset", &SegmentBase::dashBetweenObstaclesOffset);
    field(builder, "isPlayerAbleToDashInsideObstacles", &SegmentBase::isPlayerAbleToDashInsideObstacles);
    field(builder, "dashInsideObstaclesOnlyOnce", &SegmentBase::dashInsideObstaclesOnlyOnce);
    field(builder, "dashInsideObstaclesWithoutLast", &SegmentBase::dashInsideObstaclesWithoutLast);
    field(builder, "dashInsideObstaclesOffset", &SegmentBase::dashInsideObstaclesOffset);
    field(builder, "enableDashPositionAfterSegment", &SegmentBase::enableDashPositionAfterSegment);
    field(builder, "enableCollectablesAfterSegment", &SegmentBase::EnableCollectablesAfterSegment);
    field(builder, "enableExtraReactionTime", &SegmentBase::enableExtraReactionTime);
    field(builder, "minSafeDashPosition", &SegmentBase::minSafeDashPosition);
    field(builder, "maxSafeDashPosition", &SegmentBase::maxSafeDashPosition);
    field(builder, "isXScaleReversedRandomly", &SegmentBase::isXScaleReversedRandomly);
    field(builder, "playActionSounds", &SegmentBase::playActionSounds);
    field(builder, "forceIsCollect", &SegmentBase::forceIsCollect);
    field(builder, "useAlternativeDashCurve", &SegmentBase::useAlternativeDashCurve);
    field(builder, "obstacleTemplate", &SegmentBase::obstacleTemplate);
    field(builder, "overrideObstacleGfx", &SegmentBase::overrideObstacleGfx);
    field(builder, "speedInterpolationCurves", &SegmentBase::speedInterpolationCurves);
    field(builder, "speedInterpolationCurveType", &SegmentBase::speedInterpolationCurveType);
    field(builder, "segmentInterpolationCurve", &SegmentBase::segmentInterpolationCurve);
    field(builder, "shakeCurve", &SegmentBase::shakeCurve);
    field(builder, "minObstaclesSpeed", &SegmentBase::minObstaclesSpeed);
    field(builder, "maxObstaclesSpeed", &SegmentBase::maxObstaclesSpeed);
    field(builder, "leftMovementLimitOffset", &SegmentBase::leftMovementLimitOffset);
    field(builder, "rightMovementLimitOffset", &SegmentBase::rightMovementLimitOffset);
    field(builder, "useRandomMovementDirection", &SegmentBase::useRandomMovementDirection);
    field(builder, "movementDirection", &SegmentBase::movementDirection);
    field(builder, "isMovementDirectionCycledBetweenObstacles",
          &SegmentBase::isMovementDirectionCycledBetweenObstacles);
    field(builder, "minPassedObstaclesForMovementDirectionSwitch",
          &SegmentBase::minPassedObstaclesForMovementDirectionSwitch);
    field(builder, "maxPassedObstaclesForMovementDirectionSwitch",
          &SegmentBase::maxPassedObstaclesForMovementDirectionSwitch);
    field(builder, "isShaking", &SegmentBase::isShaking);
    field(builder, "shakeCycleTime", &SegmentBase::shakeCycleTime);
    field(builder, "minShakeCycleTimeInterpolation", &SegmentBase::minShakeCycleTimeInterpolation);
    field(builder, "maxShakeCycleTimeInterpolation", &SegmentBase::maxShakeCycleTimeInterpolation);
    field(builder, "shakeAmplitude", &SegmentBase::shakeAmplitude);
    field(builder, "minShakeAmplitudeInterpolation", &SegmentBase::minShakeAmplitudeInterpolation);
    field(builder, "maxShakeAmplitudeInterpolation", &SegmentBase::maxShakeAmplitudeInterpolation);
    field(builder, "randomShakeStartDirection", &SegmentBase::randomShakeStartDirection);
    field(builder, "shakeDirection", &SegmentBase::shakeDirection);
    field(builder, "calculateForChainDashing", &SegmentBase::calculateForChainDashing);
    field(builder, "minObstaclesHoleWidth", &SegmentBase::minObstaclesHoleWidth);
    field(builder, "maxObstaclesHoleWidth", &SegmentBase::maxObstaclesHoleWidth);
    field(builder, "modifyHoleWidthOverTime", &SegmentBase::modifyHoleWidthOverTime);
    field(builder, "startHoleWidthModificationWhenPlayerEntersSegment",
          &SegmentBase::startHoleWidthModificationWhenPlayerEntersSegment);
    field(builder, "modifyHoleWidthOverTimeCurve", &SegmentBase::modifyHoleWidthOverTimeCurve);
    field(builder, "holeWidthModificationValuePerSecond", &SegmentBase::holeWidthModificationValuePerSecond);
    field(builder, "minHoleWidthModificationValuePerSecondInterpolation",
          &SegmentBase::minHoleWidthModificationValuePerSecondInterpolation);
    field(builder, "maxHoleWidthModificationValuePerSecondInterpolation",
          &SegmentBase::maxHoleWidthModificationValuePerSecondInterpolation);
    field(builder, "holeWidthModificationMinValue", &SegmentBase::holeWidthModificationMinValue);
    field(builder, "minHoleWidthModificationMinValueInterpolation",
          &SegmentBase::minHoleWidthModificationMinValueInterpolation);
    field(builder, "maxHoleWidthModificationMinValueInterpolation",
          &SegmentBase::maxHoleWidthModificationMinValueInterpolation);
    field(builder, "segmentCenteringType", &SegmentBase::segmentCenteringType);
    field(builder, "holeTargetPosType", &SegmentBase::holeTargetPosType);
    field(builder, "minNormalizedHoleTargetPositionX", &SegmentBase::minNormalizedHoleTargetPositionX);
    field(builder, "maxNormalizedHoleTargetPositionX", &SegmentBase::maxNormalizedHoleTargetPositionX);
    field(builder, "minStartOffsetBetweenHolesNormalized",
          &SegmentBase::minStartOffsetBetweenHolesNormalized);
    field(builder, "maxStartOffsetBetweenHolesNormalized",
          &SegmentBase::maxStartOffsetBetweenHolesNormalized);
    field(builder, "minEndOffsetBetweenHolesNormalized", &SegmentBase::minEndOffsetBetweenHolesNormalized);
    field(builder, "maxEndOffsetBetweenHolesNormalized", &SegmentBase::maxEndOffsetBetweenHolesNormalized);
    field(builder, "rotationProperties", &SegmentBase::rotationProperties);
    field(builder, "gfxRotationProperties", &SegmentBase::gfxRotationProperties);
    field(builder, "gfxPartsRotationProperties", &SegmentBase::gfxPartsRotationProperties);
    field(builder, "minNormHeightForInterpolation", &SegmentBase::minNormHeightForInterpolation);
    field(builder, "maxNormHeightForInterpolation", &SegmentBase::maxNormHeightForInterpolation);
    field(builder, "minSpeedInterpolation", &SegmentBase::minSpeedInterpolation);
    field(builder, "maxSpeedInterpolation", &SegmentBase::maxSpeedInterpolation);
    field(builder, "minHoleWidthInterpolation", &SegmentBase::minHoleWidthInterpolation);
    field(builder, "maxHoleWidthInterpolation", &SegmentBase::maxHoleWidthInterpolation);
    field(builder, "minDistanceBetweenObstaclesInterpolation",
          &SegmentBase::minDistanceBetweenObstaclesInterpolation);
    field(builder, "maxDistanceBetweenObstaclesInterpolation",
          &SegmentBase::maxDistanceBetweenObstaclesInterpolation);
    field(builder, "minLeftMovementLimitOffsetInterpolation",
          &SegmentBase::minLeftMovementLimitOffsetInterpolation);
    field(builder, "maxLeftMovementLimitOffsetInterpolation",
          &SegmentBase::maxLeftMovementLimitOffsetInterpolation);
    field(builder, "minRightMovementLimitOffsetInterpolation",
          &SegmentBase::minRightMovementLimitOffsetInterpolation);
    field(builder, "maxRightMovementLimitOffsetInterpolation",
          &SegmentBase::maxRightMovementLimitOffsetInterpolation);
}

}  // namespace game
