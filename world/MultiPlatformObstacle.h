#pragma once
// MultiPlatformObstacle: one platform of a row of one to ten moving platforms that share one hole (the gap
// the ship passes through), with optional static platforms at the shaft's edges. Each platform's bounds
// come from its own width and are shared by the row; where each platform is when the ship arrives (its
// move target) is chosen in the stretches that leave the hole free, spread over both sides and pushed
// apart from the platforms made before it. A platform may shrink away after a lifetime or hide after a
// number of bounces; its sub-visuals spin and follow its shaking parts.
//
// Set-up order (the segment's): the static platforms first, then the moving ones, index 0 first, each
// after the previous one joined the siblings list: bounds and hole come from the first older sibling, and
// the first moving platform writes them into the static ones.

#include "engine/Curve.h"
#include "world/MultiPlatformObstacleGFX.h"
#include "world/MultiPlatformObstacleProperties.h"
#include "world/ObstacleBase.h"

#include <vector>

namespace game {

class MultiPlatformObstacle : public ObstacleBase {
public:
    static constexpr float PaddingBetweenSiblingsPercentage = 0.25f;
    static constexpr float LifetimeEndDuration = 2.0f;

    // Visual scale over the normalised end of the lifetime (0..1).
    engine::Curve endOfLifetimeCurve = engine::Curve::easeInOut(0.0f, 1.0f, 1.0f, 0.0f);

    // properties must be a multi-platform record with a multi-platform visual (std::bad_cast otherwise).
    void Init(const ObstacleBaseProperties& properties) override;
    void Activate() override;
    // A row's pieces leave one by one (a tilted row's ends pass out of sight first): a leaving platform
    // and the static platforms it turns forget each other first.
    void DestroySelf() override;
    [[nodiscard]] bool IsReusable() const override { return true; }
    void ResetForReuse() override;

    [[nodiscard]] MultiPlatformObstacleProperties& PropsMP() const;
    [[nodiscard]] MultiPlatformObstacleGFX& GfxMP() const { return *multiPlatformGfx_; }
    [[nodiscard]] float halfObstacleWidth() const { return halfObstacleWidth_; }
    [[nodiscard]] int movementLimitesReachedCount() const { return movementLimitesReachedCount_; }
    [[nodiscard]] glm::vec3 holeLeftLimit() const { return holeLeftLimit_; }
    [[nodiscard]] glm::vec3 holeRightLimit() const { return holeRightLimit_; }
    [[nodiscard]] glm::vec3 screenLeftLimit() const { return screenLeftLimit_; }
    [[nodiscard]] glm::vec3 screenRightLimit() const { return screenRightLimit_; }

protected:
    using ObstacleBase::Init;
    void CalculateMovementBounds() override;
    void CalculateTargetPositions() override;
    void CalculateHoleTargetPosition() override;
    void CalculateMoveTargetPosition() override;
    void MoveObstacleRightLimitReached(float distanceFromCenter, glm::vec3& newLocalPosition) override;
    void MoveObstacleLeftLimitReached(float distanceFromCenter, glm::vec3& newLocalPosition) override;
    bool ShakeObstacle(float deltaTime) override;
    void RotateObstacle(float deltaTime) override;

    virtual engine::Routine LifetimeShrinkerRoutine();
    virtual void RotateSubGfxs(float deltaTime);
    virtual void ShiftTargetPositionAwayFromSiblings(float minDistance);
    virtual bool CheckMovementBasedLimitReached();
    virtual void OnMovementBasedLimitReached();

    // The move target's local place from its world place.
    void setMoveTargetFromWorld(glm::vec3 world);
    [[nodiscard]] MultiPlatformObstacle* firstOlderSibling() const;

    float halfObstacleWidth_ = 0.0f;
    glm::vec3 holeLeftLimit_{0.0f};
    glm::vec3 holeRightLimit_{0.0f};
    glm::vec3 screenLeftLimit_{0.0f};
    glm::vec3 screenRightLimit_{0.0f};
    int movementLimitesReachedCount_ = 0;

private:
    void ForgetStaticSiblings();

    mutable MultiPlatformObstacleProperties* propsMP_ = nullptr;
    MultiPlatformObstacleGFX* multiPlatformGfx_ = nullptr;
    bool activated_ = false;
    // The platforms whose records name this one as a static sibling.
    std::vector<MultiPlatformObstacle*> turnedBy_;
};

}  // namespace game
