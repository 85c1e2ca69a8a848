#pragma once
// MultiPlatformSegment: rows of one to ten moving platforms (MultiPlatformObstacle) that share the row's
// height and hole and move along it together, optionally flanked by static platforms at the left, the
// right or both edges of the shaft. Rows get lifetimes (platforms shrink away after a time or a number of
// bounces), speeds that vary between the platforms of a row, and the usual interpolated parameters.
// ObstaclesCount counts rows; Obstacles holds each row as its static platforms (left before right), then
// its moving ones. ScrollingMultiPlatformSegment (platforms that wrap round) takes the plain speed getter;
// RotatingMultiPlatformSegment (rows that turn) changes nothing here: its platforms are of their kind.
//
// Two things carry over from row to row as the tuning knows them: a row's static platforms are set up
// before the row's own platform count, siblings and direction are filled in, so they copy the previous
// row's; and once a single-platform row with a static platform has linked the statics to its visual
// curve, the link stays on for the later rows.

#include "level/SegmentBase.h"
#include "world/MultiPlatformObstacleProperties.h"

#include <memory>
#include <vector>

namespace game {

class MultiPlatformObstacle;

enum class StaticMultiplatformObstacleType : int {
    NoStaticPlatforms = 0,
    LeftOrRightOrBoth = 1,
    LeftOnly = 2,
    RightOnly = 3,
    LeftAndRight = 4,
    LeftOrRight = 5
};

class MultiPlatformSegment : public SegmentBase {
public:
    static constexpr int MIN_PLATFORMS_COUNT_LIMIT = 1;
    static constexpr int MAX_PLATFORMS_COUNT_LIMIT = static_cast<int>(MaxPlatformsInRow);
    static constexpr float MIN_LIFETIME_LIMIT = 0.0f;
    static constexpr float MAX_LIFETIME_LIMIT = 30.0f;
    static constexpr int MIN_MOVEMENT_BASED_LIFETIME_LIMIT = 0;
    static constexpr int MAX_MOVEMENT_BASED_LIFETIME_LIMIT = 10;
    static constexpr float MIN_SUB_GFX_ROTATION_SPEED_LIMIT = 0.0f;
    static constexpr float MAX_SUB_GFX_ROTATION_SPEED_LIMIT = 720.0f;

    int minPlatformsCount = 1;
    int maxPlatformsCount = 3;
    int minPlatformsCountInterpolation = 0;
    int maxPlatformsCountInterpolation = 0;
    StaticMultiplatformObstacleType staticMultiplatformObstacleType =
        StaticMultiplatformObstacleType::NoStaticPlatforms;
    bool isGfxRotationDirectionBoundToMovementDirection = true;
    float minLifetime = 0.0f;
    float maxLifetime = 0.0f;
    float minLifetimeInterpolation = 0.0f;
    float maxLifetimeInterpolation = 0.0f;
    int minMovementBasedLifetime = 0;
    int maxMovementBasedLifetime = 0;
    float minSubGfxRotationSpeed = 0.0f;
    float maxSubGfxRotationSpeed = 0.0f;
    float minSubGfxRotationSpeedInterpolation = 0.0f;
    float maxSubGfxRotationSpeedInterpolation = 0.0f;
    bool isStaticSiblingsMovementOffset = false;
    bool isMovementDirectionSameForSiblings = false;
    bool moveObstaclesToHoleTargetPosition = false;
    // Turns platforms 0, 2, 4 ... of every row by 180 degrees (the name counts from one).
    bool flipOddObstacleInitialGfxRotationBy180 = false;

    // The plain, scrolling and rotating kinds: none keeps state beyond the base's and the build's lists;
    // kinds derived from them may.
    [[nodiscard]] bool IsReusable() const override;

    // maxObstaclesCount rows of maxPlatformsCount platforms and their static ones. An unknown static type
    // throws "Uknown StaticMultiplatformObstacleType: " and the value.
    [[nodiscard]] int GetPoolsSize() override;
    void CreatePools() override;
    void InstantiateObstacles() override;

    virtual void InstantiateAndInitializeStaticObstacles(MultiPlatformObstacleProperties& op,
                                                         int obstacleIndex,
                                                         const engine::Template& obstacleGfxTemplate,
                                                         MultiPlatformObstacleGfxProperties& gfxp);
    virtual MultiPlatformObstacle& InstantiateStaticObstacle(MultiPlatformObstacleProperties& op,
                                                             int obstacleIndex,
                                                             const engine::Template& obstacleGfxTemplate,
                                                             MultiPlatformObstacleGfxProperties& gfxp);
    [[nodiscard]] virtual float GetSubGfxRotationSpeed(int obstacleIndex);
    // The speed of the next platform of a row: platforms 0 and 1 draw their own; each later one draws
    // near the platform two places before it, so neighbours never pair up at one speed.
    [[nodiscard]] virtual float GetMovementSpeed(int obstacleIndex,
                                                 const MultiPlatformSiblings& multiPlatformSiblings);
    using SegmentBase::GetMovementSpeed;
    [[nodiscard]] virtual int GetPlatformsCount(int obstacleIndex);
    [[nodiscard]] virtual float GetLifetime(int obstacleIndex);
    [[nodiscard]] virtual int GetMovementBasedLifetime(int obstacleIndex);

protected:
    // One parts-rotation entry per collider of the visual, from the parts' tuning.
    void FillPartsRotations(int obstacleIndex, const ObstacleGFXBase& gfx,
                            MultiPlatformObstacleGfxProperties& gfxp);

private:
    // Row's list of platforms, empty: the one of the last build when no platform holds it any more.
    std::shared_ptr<MultiPlatformSiblings> rowSiblings(int row);

    // Kept from build to build, so that a reused segment builds without allocating: each row's list of
    // platforms, a row's dash siblings and the parts' rotation entries (all rewritten before use).
    std::vector<std::shared_ptr<MultiPlatformSiblings>> rowSiblings_;
    std::vector<ObstacleBase*> dashSiblings_;
    std::vector<ObstacleRotationProperties> partsRotations_;
};

class ScrollingMultiPlatformSegment : public MultiPlatformSegment {
public:
    // Every platform draws its own speed: scrolling platforms keep their spacing whatever their speeds.
    [[nodiscard]] float GetMovementSpeed(int obstacleIndex,
                                         const MultiPlatformSiblings& multiPlatformSiblings) override;
    using SegmentBase::GetMovementSpeed;
};

class RotatingMultiPlatformSegment : public MultiPlatformSegment {
public:
    using MultiPlatformSegment::MultiPlatformSegment;
};

}  // namespace game
