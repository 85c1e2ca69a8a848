#pragma once
// ObstacleBase: the logic half of every obstacle, on the obstacle's own object under its segment. It is set
// up once from its record, placed where it must start so that, moving by its rules, its hole is at the
// target exactly when the ship arrives (the start-position simulation runs its motion backwards), kept
// hidden until the camera reaches it, then moved every frame: sideways between its limits, its hole
// shrinking, its colliders shaking, the visual, its parts and the whole obstacle rotating.
//
// Hierarchy made at set-up: segment -> pivot (RotationTransform) -> segment frame (at the segment's origin)
// -> obstacle -> visual. Turning the pivot swings the whole obstacle while its local position stays in the
// segment's frame, where all sideways movement happens, over -L .. +R.

#include "engine/Component.h"
#include "engine/ParticleSystem.h"
#include "engine/Renderer.h"
#include "engine/RoutineHandle.h"
#include "engine/TrailRenderer.h"
#include "run/GameState.h"
#include "world/ObstacleBaseProperties.h"
#include "world/ObstacleGFXBase.h"

#include <glm/vec3.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace engine {
class Template;
class Transform;
}  // namespace engine

namespace game {

class DashPositionBase;
class SegmentBase;

class ObstacleBase : public engine::Component {
public:
    static constexpr float LEAVE_SCREEN_MOVEMENT_SPEED = 5.0f;
    static constexpr float LEAVE_SCREEN_MOVEMENT_DURATION = 1.0f;
    // A shrink or rotation limit loop that has not settled after this many reflections is folded into range.
    static constexpr int MaxReflections = 64;
    // The start search stops once the motion from the start takes the time to the ship's arrival within
    // this many seconds, or after this many halvings of the last leg.
    static constexpr float START_TIME_TOLERANCE = 0.005f;
    static constexpr int START_BISECTION_STEPS = 20;

    ObstacleBase() = default;

    /* LIFE (called by the segment and the spawner) */
    virtual void Init(const ObstacleBaseProperties& properties);
    virtual void DestroySelf();
    // movementDuration: seconds from now until the ship reaches this obstacle.
    virtual void PrepareForActivation(float movementDuration);
    virtual void Activate();
    [[nodiscard]] virtual float GetObstacleMaxHalfHeight();
    virtual void Deactivate();
    virtual void LeaveScreenDownwards();
    virtual void OnPlayerEnteredSegment();
    virtual void OnSegmentMovementCompleted() { isSegmentMovementCompleted_ = true; }
    // The segment whose obstacle list holds this obstacle.
    [[nodiscard]] SegmentBase* GetDirectSegment();

    /* REUSE (the segment cache hands a released obstacle out again instead of building a new one) */
    // Whether this kind resets all of its state in ResetForReuse; other kinds are destroyed on release.
    [[nodiscard]] virtual bool IsReusable() const { return false; }
    // Back to the state of a fresh copy of its template (called inactive, once its visual and pivot are
    // gone); lists keep their memory, and the record is kept for the next Init to fill.
    virtual void ResetForReuse();
    // The template it was built from (set by the segment cache).
    std::shared_ptr<const engine::Template> SourceTemplate;

    [[nodiscard]] bool ModifyHoleWidthOverTimeEnabled() const { return modifyHoleWidthOverTimeEnabled_; }
    void setModifyHoleWidthOverTimeEnabled(bool enabled);

    /* VIEWS */
    [[nodiscard]] ObstacleBaseProperties& Props() const { return *props_; }
    [[nodiscard]] bool hasProps() const { return props_ != nullptr; }
    [[nodiscard]] ObstacleGFXBase& Gfx() const { return *props_->ObstacleGFX; }
    SegmentBase* Segment = nullptr;
    DashPositionBase* DashPositionBeforeObstacle = nullptr;
    [[nodiscard]] engine::Transform* RotationTransform() const { return rotationTransform_; }
    [[nodiscard]] glm::vec3 InitialPosition() const { return initialPosition_; }
    [[nodiscard]] glm::vec3 InitialLocalPosition() const { return initialLocalPosition_; }
    [[nodiscard]] glm::vec3 HoleTargetPosition() const { return holeTargetPosition_; }
    [[nodiscard]] glm::vec3 HoleTargetLocalPosition() const { return holeTargetLocalPosition_; }
    [[nodiscard]] glm::vec3 MoveTargetPosition() const { return moveTargetPosition_; }
    void setMoveTargetPosition(glm::vec3 p) { moveTargetPosition_ = p; }
    [[nodiscard]] glm::vec3 MoveTargetLocalPosition() const { return moveTargetLocalPosition_; }
    void setMoveTargetLocalPosition(glm::vec3 p) { moveTargetLocalPosition_ = p; }
    [[nodiscard]] float LeftMovementDistanceLimit() const { return leftLimit_; }
    [[nodiscard]] float RightMovementDistanceLimit() const { return rightLimit_; }
    [[nodiscard]] std::vector<engine::Renderer*>& RelatedRenderers() { return relatedRenderers_; }
    [[nodiscard]] std::vector<engine::ParticleSystem*>& RelatedParticleSystems() {
        return relatedParticleSystems_;
    }
    [[nodiscard]] bool isActive() const { return isActive_; }
    [[nodiscard]] float currentRotationAngle() const { return currentRotationAngle_; }
    [[nodiscard]] float currentGfxRotationAngle() const { return currentGfxRotationAngle_; }
    [[nodiscard]] const std::vector<float>& currentGfxPartsRotationAngles() const { return partsAngles_; }
    [[nodiscard]] float obstacleMovementDuration() const { return obstacleMovementDuration_; }
    // The visual's rotation speed factor from its curve (1 without one), and each part's.
    [[nodiscard]] float gfxRotationCurveY() const { return gfxRotationCurveY_; }
    void setGfxRotationCurveY(float factor) { gfxRotationCurveY_ = factor; }
    [[nodiscard]] const std::vector<float>& gfxPartsRotationCurvesY() const { return partsRotationCurvesY_; }
    // The movement limits (kinds that share them across a row write them).
    void setMovementDistanceLimits(float left, float right) {
        leftLimit_ = left;
        rightLimit_ = right;
    }

    /* PER FRAME (the activation routine calls OnActiveUpdate; public for the segment's planning) */
    virtual void OnActiveUpdate(float deltaTime);

    void onEnable() override;
    void onDisable() override;
    void OnGameStateUpdated(GameState previousGameState, GameState newGameState);

protected:
    virtual void Init();
    virtual void CalculateMovementBounds() = 0;
    [[nodiscard]] float CalculateNormalizedHoleTargePosition() const;
    virtual void CalculateTargetPositions();
    virtual void CalculateHoleTargetPosition() = 0;
    virtual void CalculateMoveTargetPosition() = 0;
    // Places the obstacle where it must start so that, moving by its rules (legs between the limits at the
    // speed its curve gives, turning at each limit), it stands at its move target after
    // obstacleMovementDuration_: the legs from the start to the target take that time, within
    // START_TIME_TOLERANCE (or the last leg's bisection ran out of steps). Leaves the direction it starts in.
    void CalculateStartPositionBasedOnTimeSimulation();
    virtual void CalculateStartPositionBasedOnTimeSimulationLimitReached(float& currentDirection,
                                                                         glm::vec3& currentLocalPosition);
    virtual void ActivationInitialization();
    // Builds the pivot hierarchy about the rotation point (kinds may move the point first).
    virtual void InitializeRotationPoint();
    void setRotationLocalPosition(glm::vec3 p) { rotationLocalPosition_ = p; }
    void StartActivationRoutine();
    virtual void UpdateHoleWidth(float deltaTime);
    virtual void MoveObstacle(float deltaTime);
    virtual void MoveObstacleRightLimitReached(float distanceFromCenter, glm::vec3& newLocalPosition);
    virtual void MoveObstacleLeftLimitReached(float distanceFromCenter, glm::vec3& newLocalPosition);
    virtual bool ShakeObstacle(float deltaTime);
    virtual void RotateObstacle(float deltaTime);
    virtual void RotateObstacleMain(float deltaTime);
    virtual void RotateObstacleGfx(float deltaTime);
    virtual void RotateObstacleGfxParts(float deltaTime);
    virtual float GetDistanceFromCenterToBottomOfTheGfx();
    [[nodiscard]] static float GetDistanceFromCenterToBottomOfTheGfx(float maxRotationAngle,
                                                                     float horizontalCathetus,
                                                                     float verticalCathetus);
    [[nodiscard]] float GetMaxRotationAngle() const;
    void SetLimitAngles(float& minLimitAngle, float& maxLimitAngle) const;
    void DisableAllRenderers();
    void EnableAllRenderers();
    void FadeAllRenderers();
    static void FadeRenderer(engine::Renderer& renderer);

    // Kinds with a record of their own make their typed copy first, then call Init(properties); a record
    // kept from the last use is filled instead when it is of that kind.
    template <class Record>
    void adoptProps(const ObstacleBaseProperties& properties) {
        copyRecord<Record>(props_, spareProps_, properties);
    }

    std::unique_ptr<ObstacleBaseProperties> props_;
    // The record of the last use, kept by ResetForReuse for the next Init to fill.
    std::unique_ptr<ObstacleBaseProperties> spareProps_;
    glm::vec3 initialPosition_{0.0f};
    glm::vec3 initialLocalPosition_{0.0f};
    glm::vec3 holeTargetPosition_{0.0f};
    glm::vec3 holeTargetLocalPosition_{0.0f};
    glm::vec3 moveTargetPosition_{0.0f};
    glm::vec3 moveTargetLocalPosition_{0.0f};
    float leftLimit_ = 0.0f;
    float rightLimit_ = 0.0f;
    float obstacleMovementDuration_ = 0.0f;
    double movementStartTime_ = 0.0;
    bool isActive_ = false;
    bool hasPlayerEnteredSegment_ = false;

private:
    engine::Routine ActivationRoutine();
    engine::Routine LeaveScreenDownwardsRoutine();
    // The bisection's speed over part of a leg: plain MovementSpeed, times the curve's average over the
    // leg's piece when a speed curve is set.
    [[nodiscard]] float legSpeed(float fromCurveX, float toCurveX) const;
    [[nodiscard]] float curveX(float x) const { return (x + leftLimit_) / (leftLimit_ + rightLimit_); }
    // Reflects a limited angle back between its limits; the number of reflections.
    static int reflectLimited(float& angle, float& direction, float minAngle, float maxAngle);

    std::vector<float> currentShakeDirections_;
    float shakeCycleSpeed_ = 0.0f;
    glm::vec3 rotationLocalPosition_{0.0f};
    engine::Transform* rotationTransform_ = nullptr;
    engine::Transform* segmentTransform_ = nullptr;
    std::optional<engine::RoutineHandle> activationRoutine_;
    bool isSegmentMovementCompleted_ = false;
    float obstacleMaxHalfHeight_ = 0.0f;
    float currentRotationAngle_ = 0.0f;
    float currentGfxRotationAngle_ = 0.0f;
    std::vector<glm::vec3> initialPartsRotationVectors_;
    std::vector<float> partsAngles_;
    float gfxRotationCurveY_ = 1.0f;
    std::vector<float> partsRotationCurvesY_;
    float initialHoleWidth_ = 0.0f;
    float holeWidthModificationDistance_ = 0.0f;
    float normalizedModificationDistance_ = 0.0f;
    bool modifyHoleWidthOverTimeEnabled_ = false;
    double modifyHoleWidthStartTime_ = 0.0;
    SegmentBase* directSegment_ = nullptr;
    std::vector<engine::Renderer*> ownRenderers_;
    std::vector<engine::Renderer*> relatedRenderers_;
    std::vector<engine::ParticleSystem*> ownParticleSystems_;
    std::vector<engine::ParticleSystem*> relatedParticleSystems_;
    std::vector<engine::TrailRenderer*> ownTrailRenderers_;
};

}  // namespace game
