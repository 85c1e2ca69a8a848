#pragma once
// The parameter records obstacles are set up from. A segment keeps one working record of each kind and
// reuses it for every obstacle it builds; each obstacle and visual takes a private copy at Init and changes
// only that copy while it runs (directions flip at limits, the hole shrinks), so the segment's record and
// the other obstacles never see those changes. The rotation records and the parts' list are held by value,
// so a copy is deep; the visual and the curves are shared.

#include "run/GameState.h"

#include <memory>
#include <optional>
#include <typeinfo>
#include <vector>

namespace game {

class InterpolationCurve;
class ObstacleGFXBase;
class SegmentBase;

// Half the playfield's width around a segment's centre line, in world units.
inline constexpr float PlayfieldHalfWidth = 3.24f;

enum class MovementDirection : int { Right = 1, Left = -1 };
enum class RotationDirection : int { Clockwise = -1, AntiClockwise = 1, Random = 10 };
enum class InterpolationCurveType : int { Unchanged = 0, Reversed = 1, UnchangedOrReversed = 2 };
enum class ShakeDirection : int { Horizontal = 0, Vertical = 1 };

using CurvePtr = std::shared_ptr<const InterpolationCurve>;

class ObstacleRotationProperties {
public:
    // Degrees per second. The obstacle's rotation stands still below 0.01, the visual's only at exactly 0;
    // collider parts are always stepped.
    float RotationSpeed = 0.0f;
    float InitialRotationZ = 0.0f;
    // Sideways place of the pivot as a fraction of PlayfieldHalfWidth (read from the obstacle's Rotation).
    float NormalizedRotationPositionX = 0.0f;
    // +1 anticlockwise, -1 clockwise; flipped in the copy at each limit.
    float RotationDirection = 0.0f;
    bool IsRotationLimited = false;
    float MinRotationLimitAngle = 0.0f;
    float MaxRotationLimitAngle = 0.0f;
    CurvePtr RotationSpeedInterpolationCurve;
    bool IsRotationSpeedInterpolationCurveReversed = false;
};

class ObstacleBaseProperties {
public:
    ObstacleBaseProperties() = default;
    ObstacleBaseProperties(const ObstacleBaseProperties&) = default;
    ObstacleBaseProperties& operator=(const ObstacleBaseProperties&) = default;
    virtual ~ObstacleBaseProperties() = default;
    // A copy of the dynamic kind of this record (the kinds with their own record copy into that kind).
    [[nodiscard]] virtual std::unique_ptr<ObstacleBaseProperties> clone() const {
        return std::make_unique<ObstacleBaseProperties>(*this);
    }

    ObstacleGFXBase* ObstacleGFX = nullptr;
    bool IsReversed = false;
    // Sideways speed in units per second; 0 is a static obstacle.
    float MovementSpeed = 0.0f;
    // +1 right, -1 left.
    float MovementDirection = 0.0f;
    float LeftMovementLimitOffset = 0.0f;
    float RightMovementLimitOffset = 0.0f;
    CurvePtr SpeedInterpolationCurve;
    bool IsSpeedInterpolationCurveReversed = false;
    // Where the hole must be when the ship arrives: -1 the left limit, 0 the initial place, +1 the right
    // limit. Empty: taken from the ship's x at Init.
    std::optional<float> NormalizedHoleTargetPositionX;
    bool ModifyHoleWidthOverTime = false;
    bool StartHoleWidthModificationWhenPlayerEntersSegment = false;
    CurvePtr ModifyHoleWidthOverTimeCurve;
    float HoleWidthModificationValuePerSecond = 0.0f;
    float HoleWidthModificationMinValue = 0.0f;
    bool IsShaking = false;
    float ShakeCycleTime = 0.0f;
    float ShakeAmplitude = 0.0f;
    float ShakeStartDirection = 0.0f;
    CurvePtr ShakeCurve;
    game::ShakeDirection ShakeDirection = game::ShakeDirection::Horizontal;
    ObstacleRotationProperties Rotation;
    ObstacleRotationProperties GfxRotation;
    bool IsGfxRotationDirectionBoundToMovementDirection = false;
};

class SpearObstacleProperties : public ObstacleBaseProperties {
public:
    [[nodiscard]] std::unique_ptr<ObstacleBaseProperties> clone() const override {
        return std::make_unique<SpearObstacleProperties>(*this);
    }
    // Left or Right only: the segment resolves the other sides.
    ScreenSide ObstacleSide = ScreenSide::Left;
};

class DoubleSpearObstaclePartProperties : public SpearObstacleProperties {
public:
    [[nodiscard]] std::unique_ptr<ObstacleBaseProperties> clone() const override {
        return std::make_unique<DoubleSpearObstaclePartProperties>(*this);
    }
    bool StopMovingAtTarget = false;
    bool ShakeAtTarget = false;
};

class ObstacleGfxBaseProperties {
public:
    explicit ObstacleGfxBaseProperties(SegmentBase* segment) : segment_(segment) {}
    ObstacleGfxBaseProperties(const ObstacleGfxBaseProperties&) = default;
    ObstacleGfxBaseProperties& operator=(const ObstacleGfxBaseProperties&) = default;
    virtual ~ObstacleGfxBaseProperties() = default;
    [[nodiscard]] virtual std::unique_ptr<ObstacleGfxBaseProperties> clone() const {
        return std::make_unique<ObstacleGfxBaseProperties>(*this);
    }

    [[nodiscard]] SegmentBase* Segment() const { return segment_; }
    float HoleWidth = 0.0f;
    bool InstantiateVisualElements = false;
    // One entry per rotating collider part, collider i from the left.
    std::vector<ObstacleRotationProperties> GfxPartsRotations;

private:
    SegmentBase* segment_ = nullptr;
};

// A record's copy for an obstacle or a visual: the record kept from its last use (spare) is filled when it
// is of the kind, so a reused one allocates nothing; else a new one is made.
template <class Record, class Base>
void copyRecord(std::unique_ptr<Base>& target, std::unique_ptr<Base>& spare, const Base& properties) {
    const auto& typed = dynamic_cast<const Record&>(properties);
    if (spare && typeid(*spare) == typeid(Record)) {
        static_cast<Record&>(*spare) = typed;
        target = std::move(spare);
    } else {
        target = std::make_unique<Record>(typed);
    }
}

}  // namespace game
