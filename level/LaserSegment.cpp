/*
 * Builds a standard chain, then hands each wall a pair of durations through the virtual
 * InitializeLasers, which a derived class replaces to address its own kind of wall. The durations
 * are drawn at random, interpolated by the wall's index and clamped last, with limits that are
 * virtual too.
 */
#include "level/LaserSegment.h"

#include "engine/Random.h"
#include "engine/TypeRegistry.h"
#include "world/ClosingStandardObstacle.h"
#include "world/LaserObstacle.h"

#include <algorithm>
#include <typeinfo>

namespace game {

namespace {

// A wall of the wrong kind stops the build with an exception, so no wall is left without durations
// unnoticed.
template <class Wall>
Wall& wallOf(ObstacleBase* obstacle) {
    auto* wall = dynamic_cast<Wall*>(obstacle);
    if (wall == nullptr) {
        throw std::bad_cast();
    }
    return *wall;
}

}  // namespace

void LaserSegment::InstantiateObstacles() {
    StandardSegment::InstantiateObstacles();
    InitializeLasers();
}

float LaserSegment::GetLaserActivatedDuration(int obstacleIndex) {
    const float base = engine::Random::game().range(minLaserActivatedDuration, maxLaserActivatedDuration);
    return std::clamp(
        CalculateFloatPropertyInterpolatedValue(obstacleIndex, base, minLaserActivatedDurationInterpolation,
                                                maxLaserActivatedDurationInterpolation, ObstaclesCount),
        MinLaserActivatedDurationLimit(), MaxLaserActivatedDurationLimit());
}

float LaserSegment::GetLaserDeactivatedDuration(int obstacleIndex) {
    const float base = engine::Random::game().range(minLaserDeactivatedDuration, maxLaserDeactivatedDuration);
    // The lower limit depends on the class: an interpolated 0.5 is raised to 0.75 for lasers but
    // stays 0.5 for closing walls, whose limit is 0.25.
    return std::clamp(
        CalculateFloatPropertyInterpolatedValue(obstacleIndex, base, minLaserDeactivatedDurationInterpolation,
                                                maxLaserDeactivatedDurationInterpolation, ObstaclesCount),
        MinLaserDeactivatedDurationLimit(), MaxLaserDeactivatedDurationLimit());
}

void LaserSegment::InitializeLasers() {
    for (std::size_t i = 0; i < Obstacles.size(); ++i) {
        // On is drawn before off, so the order of these two calls fixes which random number each
        // gets.
        const float on = GetLaserActivatedDuration(static_cast<int>(i));
        const float off = GetLaserDeactivatedDuration(static_cast<int>(i));
        wallOf<LaserObstacle>(Obstacles[i]).Init(on, off);
    }
}

void ClosingStandardSegment::InitializeLasers() {
    for (std::size_t i = 0; i < Obstacles.size(); ++i) {
        const float closed = GetLaserActivatedDuration(static_cast<int>(i));
        const float open = GetLaserDeactivatedDuration(static_cast<int>(i));
        wallOf<ClosingStandardObstacle>(Obstacles[i]).Init(closed, open);
    }
}

}  // namespace game
