/*
 * Lays out rows of platforms, a row being one obstacle index with its moving platforms and up to
 * two static ones at the sides. InstantiateObstacles carries one property record and one visual
 * record through the whole segment: per-platform values are overwritten before the next Init,
 * while direction and hole position carry over as the start of the next draw. Statics are built
 * first so that the moving platforms' record can point to them. The moving platforms of a row
 * share one sibling list, which feeds the choice of speed and the row's dash position.
 */
#include "level/MultiPlatformSegment.h"

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "level/SegmentCacheController.h"
#include "level/SegmentSpawner.h"
#include "world/MultiPlatformObstacle.h"
#include "world/MultiPlatformObstacleGFX.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace game {

namespace {

// Turns an obstacle template of the wrong kind into std::bad_cast at once, before a row is built
// on it.
MultiPlatformObstacle& platformOf(ObstacleBase& obstacle) {
    auto* platform = dynamic_cast<MultiPlatformObstacle*>(&obstacle);
    if (platform == nullptr) {
        throw std::bad_cast();
    }
    return *platform;
}

MultiPlatformObstacleGFX& platformGfx(const engine::Template& gfxTemplate) {
    auto* gfx =
        dynamic_cast<MultiPlatformObstacleGFX*>(&SegmentSpawner::InstantiateObstacleGfxTemplate(gfxTemplate));
    if (gfx == nullptr) {
        throw std::bad_cast();
    }
    return *gfx;
}

// A uniform integer in [min, max], both ends possible.
int rangeInclusive(int min, int max) {
    return engine::Random::game().range(min, max + 1);
}

}  // namespace

// Compares exact types, so a further subclass is not reusable until it is added here, even though
// it derives from one of these three.
bool MultiPlatformSegment::IsReusable() const {
    const std::type_info& kind = typeid(*this);
    return kind == typeid(MultiPlatformSegment) || kind == typeid(ScrollingMultiPlatformSegment) ||
           kind == typeid(RotatingMultiPlatformSegment);
}

// Returns the row's list emptied, keeping its storage from an earlier layout when the segment is
// the sole owner left. The outer vector grows to row + 1 entries on demand, and the new entries
// start out null.
std::shared_ptr<MultiPlatformSiblings> MultiPlatformSegment::rowSiblings(int row) {
    const auto index = static_cast<std::size_t>(row);
    if (rowSiblings_.size() <= index) {
        rowSiblings_.resize(index + 1);
    }
    std::shared_ptr<MultiPlatformSiblings>& list = rowSiblings_[index];
    // A platform still holding the list keeps it: the row gets a new one.
    if (list == nullptr || list.use_count() > 1) {
        list = std::make_shared<MultiPlatformSiblings>();
        list->reserve(MaxPlatformsInRow);
    } else {
        list->clear();
    }
    return list;
}

// Rows times platforms per row: 10 rows of up to 3 moving platforms with LeftAndRight statics give
// 10 * (3 + 2) = 50.
int MultiPlatformSegment::GetPoolsSize() {
    int statics = 0;
    switch (staticMultiplatformObstacleType) {
        case StaticMultiplatformObstacleType::NoStaticPlatforms:
            statics = 0;
            break;
        case StaticMultiplatformObstacleType::LeftAndRight:
            statics = 2;
            break;
        case StaticMultiplatformObstacleType::LeftOrRightOrBoth:
        case StaticMultiplatformObstacleType::LeftOnly:
        case StaticMultiplatformObstacleType::RightOnly:
        case StaticMultiplatformObstacleType::LeftOrRight:
            statics = 1;
            break;
        default:
            throw std::invalid_argument("Uknown StaticMultiplatformObstacleType: " +
                                        std::to_string(static_cast<int>(staticMultiplatformObstacleType)));
    }
    return maxObstaclesCount * (maxPlatformsCount + statics);
}

void MultiPlatformSegment::CreatePools() {
    // One size serves both pools because a platform, static or moving, takes one obstacle and one
    // visual.
    const int size = GetPoolsSize();
    SegmentCacheController::Instance().CacheObstacleGfxs(overrideObstacleGfx, size);
    SegmentCacheController::Instance().CacheObstacles(obstacleTemplate, size);
}

int MultiPlatformSegment::GetPlatformsCount(int obstacleIndex) {
    // The draw is turned into a float so that interpolation across the rows can land between whole
    // counts; rounding waits until after the clamp.
    const float base = static_cast<float>(rangeInclusive(minPlatformsCount, maxPlatformsCount));
    const float count = std::clamp(
        CalculateFloatPropertyInterpolatedValue(
            obstacleIndex, base, static_cast<float>(minPlatformsCountInterpolation),
            static_cast<float>(maxPlatformsCountInterpolation), ObstaclesCount),
        static_cast<float>(MIN_PLATFORMS_COUNT_LIMIT), static_cast<float>(MAX_PLATFORMS_COUNT_LIMIT));
    // Halves go to the even neighbour (2.5 gives 2, 3.5 gives 4).
    return static_cast<int>(std::nearbyint(count));
}

float MultiPlatformSegment::GetLifetime(int obstacleIndex) {
    const float base = engine::Random::game().range(minLifetime, maxLifetime);
    // The limits apply to the interpolated value, which need not stay within the range the base
    // was drawn from.
    return std::clamp(CalculateFloatPropertyInterpolatedValue(obstacleIndex, base, minLifetimeInterpolation,
                                                              maxLifetimeInterpolation, ObstaclesCount),
                      MIN_LIFETIME_LIMIT, MAX_LIFETIME_LIMIT);
}

// A plain draw from the authored range: unlike GetLifetime, it does not change with the row index.
int MultiPlatformSegment::GetMovementBasedLifetime(int obstacleIndex) {
    (void)obstacleIndex;
    return rangeInclusive(minMovementBasedLifetime, maxMovementBasedLifetime);
}

// Draws anew on each call, and it is called once per platform, so platforms of one row can turn at
// different speeds.
float MultiPlatformSegment::GetSubGfxRotationSpeed(int obstacleIndex) {
    const float base = engine::Random::game().range(minSubGfxRotationSpeed, maxSubGfxRotationSpeed);
    return std::clamp(
        CalculateFloatPropertyInterpolatedValue(obstacleIndex, base, minSubGfxRotationSpeedInterpolation,
                                                maxSubGfxRotationSpeedInterpolation, ObstaclesCount),
        MIN_SUB_GFX_ROTATION_SPEED_LIMIT, MAX_SUB_GFX_ROTATION_SPEED_LIMIT);
}

// Picks a speed that tends to differ from an earlier platform of the row. With fewer than two
// platforms listed there is no reference, and the ordinary segment speed is used.
float MultiPlatformSegment::GetMovementSpeed(int obstacleIndex,
                                             const MultiPlatformSiblings& multiPlatformSiblings) {
    if (multiPlatformSiblings.size() < 2) {
        return SegmentBase::GetMovementSpeed(obstacleIndex);
    }
    // The platform being built is not listed yet, so this is the second newest: the third platform
    // is compared with the first.
    const float s = multiPlatformSiblings[multiPlatformSiblings.size() - 2]->Props().MovementSpeed;
    const float lo = minObstaclesSpeed;
    const float hi = maxObstaclesSpeed;
    // Away from the reference, into the larger room beside it.
    float base = s - lo > hi - s ? engine::Random::game().range(lo, lo + (s - lo) * 0.5f)
                                 : engine::Random::game().range(s, s + (hi - s) * 0.5f);
    // The reference speed has been through interpolation and may lie outside lo and hi. A
    // reference of 1 with limits 2 and 10 draws from 1 to 5.5, and results under 2 are raised to
    // 2.
    base = std::clamp(base, lo, hi);
    return std::clamp(CalculateFloatPropertyInterpolatedValue(obstacleIndex, base, minSpeedInterpolation,
                                                              maxSpeedInterpolation, ObstaclesCount),
                      MIN_OBSTACLE_MOVEMENT_SPEED_LIMIT, MAX_OBSTACLE_MOVEMENT_SPEED_LIMIT);
}

// Leaves the siblings out of account: a platform gets an ordinary segment speed whatever the
// others in its row have.
float ScrollingMultiPlatformSegment::GetMovementSpeed(int obstacleIndex, const MultiPlatformSiblings&) {
    return SegmentBase::GetMovementSpeed(obstacleIndex);
}

void MultiPlatformSegment::FillPartsRotations(int obstacleIndex, const ObstacleGFXBase& gfx,
                                              MultiPlatformObstacleGfxProperties& gfxp) {
    // One entry per collider of this visual, reset to defaults so that nothing from the previous
    // platform remains. The visual must therefore exist before this runs, and its Init comes
    // after.
    gfxp.GfxPartsRotations.assign(gfx.CollidersFromLeftToRight().size(), ObstacleRotationProperties{});
    for (ObstacleRotationProperties& entry : gfxp.GfxPartsRotations) {
        FillRotation(entry, gfxPartsRotationProperties);
        entry.RotationSpeed = gfxPartsRotationProperties.GetRotationSpeed(obstacleIndex);
        entry.RotationDirection = gfxPartsRotationProperties.GetRotationDirection();
        entry.InitialRotationZ = gfxPartsRotationProperties.GetInitialRotationZ(obstacleIndex);
        // Comes last because the calculation receives the entry with its speed, direction and
        // initial angle already filled in.
        gfxPartsRotationProperties.CalculateRotationLimitAngles(obstacleIndex, entry);
    }
}

// Builds one side platform from the shared records. The caller sets NormalizedMoveTargetPositionX
// beforehand to choose the side. The speed, static mark and limit offsets written here stay in op,
// and InstantiateObstacles sets them again before it builds the moving platforms.
MultiPlatformObstacle& MultiPlatformSegment::InstantiateStaticObstacle(
    MultiPlatformObstacleProperties& op, int obstacleIndex, const engine::Template& obstacleGfxTemplate,
    MultiPlatformObstacleGfxProperties& gfxp) {
    MultiPlatformObstacle& platform = platformOf(GetObstacleInstance());
    gfxp.SubGfxRotationSpeed = GetSubGfxRotationSpeed(obstacleIndex);
    gfxp.InstantiateVisualElements = false;
    MultiPlatformObstacleGFX& gfx = platformGfx(obstacleGfxTemplate);
    op.ObstacleGFX = &gfx;
    FillPartsRotations(obstacleIndex, gfx, gfxp);
    gfx.Init(gfxp);
    // Height is not advanced until the row is complete, so the statics and the moving platforms
    // are placed from the same height.
    const glm::vec3 p = GetObstaclePosition(gfx.GfxHeight());
    platform.transform().setPosition(p);
    gfx.transform().setPosition(p);
    if (isStaticSiblingsMovementOffset) {
        op.LeftMovementLimitOffset = GetLeftMovementLimitOffset(obstacleIndex);
        op.RightMovementLimitOffset = GetRightMovementLimitOffset(obstacleIndex);
    } else {
        op.LeftMovementLimitOffset = 0.0f;
        op.RightMovementLimitOffset = 0.0f;
    }
    op.MovementSpeed = 0.0f;
    op.IsStaticSibling = true;
    platform.Init(op);
    Obstacles.push_back(&platform);
    return platform;
}

void MultiPlatformSegment::InstantiateAndInitializeStaticObstacles(
    MultiPlatformObstacleProperties& op, int obstacleIndex, const engine::Template& obstacleGfxTemplate,
    MultiPlatformObstacleGfxProperties& gfxp) {
    // The record still points to the previous row's statics, which must not be linked to this row.
    op.LeftStaticSibling = nullptr;
    op.RightStaticSibling = nullptr;
    // No platform of these rows has a visual rotation speed curve.
    op.GfxRotation.RotationSpeedInterpolationCurve = nullptr;
    // A local copy, so that the random types are drawn afresh for the next row and the authored
    // setting stays untouched.
    StaticMultiplatformObstacleType type = staticMultiplatformObstacleType;
    if (type == StaticMultiplatformObstacleType::LeftOrRight) {
        type = engine::Random::game().range(0, 2) == 0 ? StaticMultiplatformObstacleType::LeftOnly
                                                       : StaticMultiplatformObstacleType::RightOnly;
    } else if (type == StaticMultiplatformObstacleType::LeftOrRightOrBoth) {
        constexpr StaticMultiplatformObstacleType choices[] = {StaticMultiplatformObstacleType::LeftOnly,
                                                               StaticMultiplatformObstacleType::RightOnly,
                                                               StaticMultiplatformObstacleType::LeftAndRight};
        // The upper end is excluded, so the index runs from 0 to 2 and fits the three choices.
        type = choices[engine::Random::game().range(0, 3)];
    }
    switch (type) {
        case StaticMultiplatformObstacleType::LeftAndRight:
            op.NormalizedMoveTargetPositionX = -1.0f;
            // The left platform goes through Init with both sibling links null; the right one,
            // built second, already sees the left link in the record.
            op.LeftStaticSibling = &InstantiateStaticObstacle(op, obstacleIndex, obstacleGfxTemplate, gfxp);
            op.NormalizedMoveTargetPositionX = 1.0f;
            op.RightStaticSibling = &InstantiateStaticObstacle(op, obstacleIndex, obstacleGfxTemplate, gfxp);
            break;
        case StaticMultiplatformObstacleType::RightOnly:
            op.NormalizedMoveTargetPositionX = 1.0f;
            op.RightStaticSibling = &InstantiateStaticObstacle(op, obstacleIndex, obstacleGfxTemplate, gfxp);
            break;
        case StaticMultiplatformObstacleType::LeftOnly:
            op.NormalizedMoveTargetPositionX = -1.0f;
            op.LeftStaticSibling = &InstantiateStaticObstacle(op, obstacleIndex, obstacleGfxTemplate, gfxp);
            break;
        // Reached without static platforms: both links stay null, which the moving platforms take
        // over.
        default:
            break;
    }
}

// For each row: advance the height, refresh the row's values, build the statics, then build the
// moving platforms one at a time and give the row its dash position. BeginLayout and FinishLayout
// enclose the whole pass.
void MultiPlatformSegment::InstantiateObstacles() {
    BeginLayout();

    MultiPlatformObstacleProperties record;
    MultiPlatformObstacleGfxProperties gfxRecord(this);
    // Borrows the segment's vector so that its storage is reused by successive layouts; it is
    // moved back after the loop.
    gfxRecord.GfxPartsRotations = std::move(partsRotations_);
    FillSharedMotion(record);
    record.IsGfxRotationDirectionBoundToMovementDirection = isGfxRotationDirectionBoundToMovementDirection;
    record.NormalizedHoleTargetPositionX = GetInitialNormalizedHoleTargetPositionX();
    record.MovementDirection = GetInitialDirection();
    record.MoveObstaclesToHoleTargetPosition = moveObstaclesToHoleTargetPosition;

    for (int i = 0; i < ObstaclesCount; ++i) {
        if (i > 0) {
            Height += GetDistanceBetweenObstacles(i);
        }
        FillShake(i, record);
        // A segment that starts without a hole target keeps none in any row. Otherwise a row's
        // target is derived from that of the row before, and the first row's from the initial one.
        if (record.NormalizedHoleTargetPositionX.has_value()) {
            record.NormalizedHoleTargetPositionX =
                GetNextNormalizedHoleTargetPositionX(*record.NormalizedHoleTargetPositionX, i);
        }
        record.Lifetime = GetLifetime(i);
        record.MovementBasedLifetime = GetMovementBasedLifetime(i);
        // Each platform draws its own initial visual angle below.
        FillObstacleRotations(i, record, false);
        gfxRecord.HoleWidth = GetObstacleHoleWidth(i);
        gfxRecord.IsRotationDirectionBoundToMovementDirection =
            isGfxRotationDirectionBoundToMovementDirection;

        const std::shared_ptr<MultiPlatformSiblings> siblings = rowSiblings(i);
        const std::size_t rowStart = Obstacles.size();
        // Taken before the statics are added, since afterwards the last obstacle would belong to
        // this row. It is null while the list is empty.
        ObstacleBase* previousRowLast = rowStart > 0 ? Obstacles.back() : nullptr;
        InstantiateAndInitializeStaticObstacles(record, i, *overrideObstacleGfx, gfxRecord);

        record.LeftMovementLimitOffset = GetLeftMovementLimitOffset(i);
        record.RightMovementLimitOffset = GetRightMovementLimitOffset(i);
        record.MultiPlatformAllSiblings = siblings;
        record.MultiPlatformOlderSiblings = siblings;
        const int m = GetPlatformsCount(i);
        if (m == 1 && (record.LeftStaticSibling != nullptr || record.RightStaticSibling != nullptr)) {
            record.AreStaticSiblingsLinkedWithGfxCurve = true;
        }
        // Starts from the direction left in the record by the previous row. The first moving
        // platform uses this result, and the others too when siblings share a direction.
        record.MovementDirection = GetMovementDirection(record.MovementDirection);
        record.PlatformsCount = m;

        MultiPlatformObstacleGFX* lastGfx = nullptr;
        for (int j = 0; j < m; ++j) {
            MultiPlatformObstacle& platform = platformOf(GetObstacleInstance());
            // One moving platform per row creates the visual elements; the statics have already
            // been built with this switched off.
            gfxRecord.InstantiateVisualElements = j == 0;
            gfxRecord.SubGfxRotationSpeed = GetSubGfxRotationSpeed(i);
            MultiPlatformObstacleGFX& gfx = platformGfx(*overrideObstacleGfx);
            record.GfxRotation.InitialRotationZ = gfxRotationProperties.GetInitialRotationZ(i);
            // Counted from 1, the first, third and fifth platforms are turned: j = 0 with an
            // initial angle of 30 gets 210, and j = 1 keeps its own draw.
            if (flipOddObstacleInitialGfxRotationBy180 && j % 2 == 0) {
                record.GfxRotation.InitialRotationZ += 180.0f;
            }
            FillPartsRotations(i, gfx, gfxRecord);
            gfx.Init(gfxRecord);
            record.ObstacleGFX = &gfx;
            const glm::vec3 p = GetObstaclePosition(gfx.GfxHeight());
            platform.transform().setPosition(p);
            gfx.transform().setPosition(p);
            // Derived from the preceding platform's direction, which is still in the record.
            if (j > 0 && !isMovementDirectionSameForSiblings) {
                record.MovementDirection = GetMovementDirection(record.MovementDirection);
            }
            record.MovementSpeed = GetMovementSpeed(i, *siblings);
            record.MultiPlatformAllSiblings = siblings;
            record.MultiPlatformOlderSiblings = siblings;
            // Building a static leaves -1 or 1 here, which would otherwise pass to the moving
            // platforms.
            record.NormalizedMoveTargetPositionX.reset();
            record.IsStaticSibling = false;
            platform.Init(record);
            Obstacles.push_back(&platform);
            // Added after Init and after the speed draw, so both see just the platforms built
            // earlier in the row. The list is shared, so those earlier platforms see this one from
            // now on.
            siblings->push_back(&platform);
            lastGfx = &gfx;
        }
        // Without a moving platform there is no visual to take a height from, and back() on the
        // empty sibling list below would be undefined.
        if (lastGfx == nullptr) {
            continue;
        }
        // Platforms of a row lie side by side, so the height grows once per row, by that of the
        // last visual.
        Height += lastGfx->GfxHeight();

        // The whole row, statics included (a static may be listed more than once), shares one position.
        dashSiblings_.clear();
        // Two moving platforms with a static on both sides give six entries: the two themselves
        // and each static twice.
        for (MultiPlatformObstacle* platform : *siblings) {
            dashSiblings_.push_back(platform);
            const MultiPlatformObstacleProperties& own = platform->PropsMP();
            if (own.LeftStaticSibling != nullptr) {
                dashSiblings_.push_back(own.LeftStaticSibling);
            }
            if (own.RightStaticSibling != nullptr) {
                dashSiblings_.push_back(own.RightStaticSibling);
            }
        }
        // The row is represented by its last moving platform, and the flag marks the final row of
        // the segment.
        AddPlayerDashPositionInsideSegment(*siblings->back(), previousRowLast, i == ObstaclesCount - 1,
                                           &dashSiblings_);
    }
    // Gives the vector back with its storage once the last visual has been initialised, ready for
    // the next layout.
    partsRotations_ = std::move(gfxRecord.GfxPartsRotations);
    FinishLayout();
}

}  // namespace game
