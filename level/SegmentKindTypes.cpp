/*
 * Describes the spear, gravity, laser, multi-platform and many-in-one segment kinds to the type
 * registry, together with two enumerations and two obstacle components. A kind is opened by one
 * helper that adds the shared segment fields; a family helper then adds the fields inherited from
 * the family's base class, and the kind's own fields come last. Inherited fields are registered
 * again on each kind, so a field added to a family helper reaches every kind that calls it. The
 * functions keep no state: all results go to the registry passed in.
 */
#include "level/SegmentKindTypes.h"

#include "engine/TypeRegistry.h"
#include "level/DoubleSpearSegment.h"
#include "level/GravitySpearSegment.h"
#include "level/GravityStandardSegment.h"
#include "level/LaserSegment.h"
#include "level/ManyInOneSegment.h"
#include "level/MultiPlatformSegment.h"
#include "world/GravityFieldObstacle.h"
#include "world/GravitySpearObstacle.h"

namespace game {

namespace {

// A field of a base class, registered on the kind T.
template <class T, class F, class B>
void field(engine::TypeBuilder<T>& builder, const char* name, F B::*member) {
    // A pointer to an inherited member has the base class in its type, F B::*, even when it is
    // named through the derived class. The cast turns it into a member of T, the type this builder
    // describes, and fails to compile when T and B are unrelated.
    builder.field(name, static_cast<F T::*>(member));
}

// Every segment kind below starts here, so none can miss the shared fields. The builder is
// returned for the caller to go on adding fields to the same component.
template <class T>
engine::TypeBuilder<T> segmentKind(engine::TypeRegistry& types, const char* name) {
    engine::TypeBuilder<T> builder = types.component<T>(name);
    registerSegmentFields(builder);
    return builder;
}

// Used for SpearSegment itself and for the two kinds built on it; for SpearSegment the cast in
// field() changes nothing.
template <class T>
void spearFields(engine::TypeBuilder<T>& builder) {
    field(builder, "spawnScreenSide", &SpearSegment::spawnScreenSide);
}

// Shared by LaserSegment and ClosingStandardSegment. Activated and deactivated durations each have
// a min and max pair and a matching pair of interpolation fields, so a change to one set usually
// has a counterpart in the other.
template <class T>
void laserFields(engine::TypeBuilder<T>& builder) {
    field(builder, "minLaserActivatedDuration", &LaserSegment::minLaserActivatedDuration);
    field(builder, "maxLaserActivatedDuration", &LaserSegment::maxLaserActivatedDuration);
    field(builder, "minLaserActivatedDurationInterpolation",
          &LaserSegment::minLaserActivatedDurationInterpolation);
    field(builder, "maxLaserActivatedDurationInterpolation",
          &LaserSegment::maxLaserActivatedDurationInterpolation);
    field(builder, "minLaserDeactivatedDuration", &LaserSegment::minLaserDeactivatedDuration);
    field(builder, "maxLaserDeactivatedDuration", &LaserSegment::maxLaserDeactivatedDuration);
    field(builder, "minLaserDeactivatedDurationInterpolation",
          &LaserSegment::minLaserDeactivatedDurationInterpolation);
    field(builder, "maxLaserDeactivatedDurationInterpolation",
          &LaserSegment::maxLaserDeactivatedDurationInterpolation);
}

// Shared by the plain, scrolling and rotating multi-platform kinds. A field that belongs to only
// one of them must be registered on that kind's builder instead, or the other two would fail to
// compile.
template <class T>
void multiPlatformFields(engine::TypeBuilder<T>& builder) {
    using M = MultiPlatformSegment;
    field(builder, "minPlatformsCount", &M::minPlatformsCount);
    field(builder, "maxPlatformsCount", &M::maxPlatformsCount);
    field(builder, "minPlatformsCountInterpolation", &M::minPlatformsCountInterpolation);
    field(builder, "maxPlatformsCountInterpolation", &M::maxPlatformsCountInterpolation);
    field(builder, "staticMultiplatformObstacleType", &M::staticMultiplatformObstacleType);
    field(builder, "isGfxRotationDirectionBoundToMovementDirection",
          &M::isGfxRotationDirectionBoundToMovementDirection);
    field(builder, "minLifetime", &M::minLifetime);
    field(builder, "maxLifetime", &M::maxLifetime);
    field(builder, "minLifetimeInterpolation", &M::minLifetimeInterpolation);
    field(builder, "maxLifetimeInterpolation", &M::maxLifetimeInterpolation);
    // Unlike the platform count, lifetime and rotation speed ranges, this pair has no
    // interpolation fields beside it.
    field(builder, "minMovementBasedLifetime", &M::minMovementBasedLifetime);
    field(builder, "maxMovementBasedLifetime", &M::maxMovementBasedLifetime);
    field(builder, "minSubGfxRotationSpeed", &M::minSubGfxRotationSpeed);
    field(builder, "maxSubGfxRotationSpeed", &M::maxSubGfxRotationSpeed);
    field(builder, "minSubGfxRotationSpeedInterpolation", &M::minSubGfxRotationSpeedInterpolation);
    field(builder, "maxSubGfxRotationSpeedInterpolation", &M::maxSubGfxRotationSpeedInterpolation);
    field(builder, "isStaticSiblingsMovementOffset", &M::isStaticSiblingsMovementOffset);
    field(builder, "isMovementDirectionSameForSiblings", &M::isMovementDirectionSameForSiblings);
    field(builder, "moveObstaclesToHoleTargetPosition", &M::moveObstaclesToHoleTargetPosition);
    field(builder, "flipOddObstacleInitialGfxRotationBy180", &M::flipOddObstacleInitialGfxRotationBy180);
}

}  // namespace

// Call it once the registry exists and before content that uses these kinds is read, since their
// names are known to the registry only after this.
void registerSegmentKindTypes(engine::TypeRegistry& types) {
    // Names and enumerators are paired by hand, so a new enumerator also needs an entry here
    // before data can name it.
    types.enumeration<ScreenSide>("ScreenSide", {{"Left", ScreenSide::Left},
                                                 {"Right", ScreenSide::Right},
                                                 {"Random", ScreenSide::Random},
                                                 {"Cycle", ScreenSide::Cycle},
                                                 {"CycleLeftFirst", ScreenSide::CycleLeftFirst},
                                                 {"CycleRightFirst", ScreenSide::CycleRightFirst}});
    using S = StaticMultiplatformObstacleType;
    types.enumeration<S>("StaticMultiplatformObstacleType", {{"NoStaticPlatforms", S::NoStaticPlatforms},
                                                             {"LeftOrRightOrBoth", S::LeftOrRightOrBoth},
                                                             {"LeftOnly", S::LeftOnly},
                                                             {"RightOnly", S::RightOnly},
                                                             {"LeftAndRight", S::LeftAndRight},
                                                             {"LeftOrRight", S::LeftOrRight}});

    // These two are registered by name alone, with no fields added here.
    types.component<GravityFieldObstacle>("GravityFieldObstacle");
    types.component<GravitySpearObstacle>("GravitySpearObstacle");

    auto spear = segmentKind<SpearSegment>(types, "SpearSegment");
    spearFields(spear);

    auto doubleSpear = segmentKind<DoubleSpearSegment>(types, "DoubleSpearSegment");
    spearFields(doubleSpear);
    // These members belong to the double spear, so they go straight to the builder; only the
    // inherited spear field needs the cast helper.
    doubleSpear.field("useInverseRotations", &DoubleSpearSegment::useInverseRotations)
        .field("useInverseGfxRotations", &DoubleSpearSegment::useInverseGfxRotations)
        .field("stopMovingAtTarget", &DoubleSpearSegment::stopMovingAtTarget)
        .field("shakeAtTarget", &DoubleSpearSegment::shakeAtTarget);

    // Takes the inherited spear field like the double spear, but none of the double spear's own
    // fields.
    auto gravitySpear = segmentKind<GravitySpearSegment>(types, "GravitySpearSegment");
    spearFields(gravitySpear);
    gravitySpear.field("sideGravitationSpeed", &GravitySpearSegment::sideGravitationSpeed)
        .field("minSideGravitationSpeedInterpolation",
               &GravitySpearSegment::minSideGravitationSpeedInterpolation)
        .field("maxSideGravitationSpeedInterpolation",
               &GravitySpearSegment::maxSideGravitationSpeedInterpolation);

    // No family helper is called: this kind has the shared segment fields and one of its own. The
    // builder is needed only for this statement, so it is not kept in a variable.
    segmentKind<GravityStandardSegment>(types, "GravityStandardSegment")
        .field("playSoundAsDashInside", &GravityStandardSegment::playSoundAsDashInside);

    auto laser = segmentKind<LaserSegment>(types, "LaserSegment");
    laserFields(laser);
    // Registers the same durations as the laser under its own component name, so data for this
    // kind can set them separately.
    auto closing = segmentKind<ClosingStandardSegment>(types, "ClosingStandardSegment");
    laserFields(closing);

    auto multiPlatform = segmentKind<MultiPlatformSegment>(types, "MultiPlatformSegment");
    multiPlatformFields(multiPlatform);
    // The scrolling and rotating kinds add nothing of their own here; they differ from the plain
    // kind only in component name and C++ type.
    auto scrolling = segmentKind<ScrollingMultiPlatformSegment>(types, "ScrollingMultiPlatformSegment");
    multiPlatformFields(scrolling);
    auto rotating = segmentKind<RotatingMultiPlatformSegment>(types, "RotatingMultiPlatformSegment");
    multiPlatformFields(rotating);

    // Holds other segments as templates, so the fields added here concern the sub-segments and
    // their order; settings of a sub-segment's own kind belong to its template.
    segmentKind<ManyInOneSegment>(types, "ManyInOneSegment")
        .field("subSegmentTemplates", &ManyInOneSegment::subSegmentTemplates)
        .field("subSegmentsSpawnOrder", &ManyInOneSegment::subSegmentsSpawnOrder)
        .field("areDashPositionsInheritedFromSubSegments",
               &ManyInOneSegment::areDashPositionsInheritedFromSubSegments)
        .field("disableCollidersOnSideGravitation", &ManyInOneSegment::disableCollidersOnSideGravitation);
}

}  // namespace game
