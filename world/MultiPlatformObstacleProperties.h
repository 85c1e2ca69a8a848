#pragma once
// The records of the multi-platform rows. A segment fills one record per row and sets up every platform of
// the row from it, adding each platform to the older-siblings list before it sets up the next: each
// platform's copy then holds exactly the platforms made before it, while all of them share the one list
// of the whole row.

#include "world/ObstacleBaseProperties.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace game {

class MultiPlatformObstacle;
class MultiPlatformObstacleGFX;

using MultiPlatformSiblings = std::vector<MultiPlatformObstacle*>;
// The most platforms a row has: lists of a row's platforms are made this large once, so that filling
// them again never allocates.
inline constexpr std::size_t MaxPlatformsInRow = 10;

class MultiPlatformObstacleProperties : public ObstacleBaseProperties {
public:
    MultiPlatformObstacleProperties() = default;
    // A record of the base kind: its fields, nothing of a row.
    explicit MultiPlatformObstacleProperties(const ObstacleBaseProperties& base)
        : ObstacleBaseProperties(base) {}
    MultiPlatformObstacleProperties(const MultiPlatformObstacleProperties& source);
    // As the copy: a list of older siblings kept from an earlier copy is refilled when nothing else
    // holds it (a reused platform's record allocates nothing).
    MultiPlatformObstacleProperties& operator=(const MultiPlatformObstacleProperties& source);
    [[nodiscard]] std::unique_ptr<ObstacleBaseProperties> clone() const override {
        return std::make_unique<MultiPlatformObstacleProperties>(*this);
    }

    // The visual typed (the base field ObstacleGFX is the same object).
    game::MultiPlatformObstacleGFX* MultiPlatformObstacleGFX = nullptr;
    // Static platforms only: where the platform stands, a fraction of PlayfieldHalfWidth (-1 left edge).
    std::optional<float> NormalizedMoveTargetPositionX;
    int PlatformsCount = 0;
    // Every moving platform of the row, shared by all of them.
    std::shared_ptr<MultiPlatformSiblings> MultiPlatformAllSiblings;
    // The moving platforms made before this one (a copy of its own).
    std::shared_ptr<MultiPlatformSiblings> MultiPlatformOlderSiblings;
    MultiPlatformObstacle* LeftStaticSibling = nullptr;
    MultiPlatformObstacle* RightStaticSibling = nullptr;
    bool IsStaticSibling = false;
    // The static platforms copy this platform's visual-rotation factor and movement direction each frame.
    bool AreStaticSiblingsLinkedWithGfxCurve = false;
    // The move target is the hole target itself (no spreading, no shifting).
    bool MoveObstaclesToHoleTargetPosition = false;
    // Seconds; 0 unlimited, else the platform shrinks away and stops.
    float Lifetime = 0.0f;
    // Movement-limit hits; 0 unlimited, else the platform stops and hides after that many.
    int MovementBasedLifetime = 0;

private:
    void copyRow(const MultiPlatformObstacleProperties& source);

    // This record's own list of older siblings while it has none, for the next copy to refill.
    std::shared_ptr<MultiPlatformSiblings> keptOlderSiblings_;
};

class MultiPlatformObstacleGfxProperties : public ObstacleGfxBaseProperties {
public:
    explicit MultiPlatformObstacleGfxProperties(SegmentBase* segment) : ObstacleGfxBaseProperties(segment) {}
    // A record of the base kind: its fields, nothing of the spin.
    explicit MultiPlatformObstacleGfxProperties(const ObstacleGfxBaseProperties& base)
        : ObstacleGfxBaseProperties(base) {}
    MultiPlatformObstacleGfxProperties(const MultiPlatformObstacleGfxProperties&) = default;
    MultiPlatformObstacleGfxProperties& operator=(const MultiPlatformObstacleGfxProperties&) = default;
    [[nodiscard]] std::unique_ptr<ObstacleGfxBaseProperties> clone() const override {
        return std::make_unique<MultiPlatformObstacleGfxProperties>(*this);
    }

    // Degrees per second of the sub-visuals' spin.
    float SubGfxRotationSpeed = 0.0f;
    // The spin is multiplied by the platform's movement direction.
    bool IsRotationDirectionBoundToMovementDirection = false;
    // Carried for the segment.
    MultiPlatformObstacle* Obstacle = nullptr;
};

}  // namespace game
