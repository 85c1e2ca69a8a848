#pragma once
// GravityObstacle: what the gravity states read and change of the obstacle a gravity dash position belongs
// to (a gravity field's hole, a side-gravitation spear). The obstacle classes implement it; the ship's
// states reach it only through a GravityObstacleRef, which turns empty once the obstacle's object is gone.

#include "engine/WeakHandle.h"
#include "run/GameState.h"

#include <glm/vec3.hpp>

namespace game {

class GravityObstacle {
public:
    virtual ~GravityObstacle() = default;

    // The object that carries the obstacle: its position is the field's centre, its life the obstacle's.
    [[nodiscard]] virtual engine::GameObject& gravityObject() = 0;
    // The hole's current width and half width (they change while the hole closes).
    [[nodiscard]] virtual float HoleWidth() const = 0;
    [[nodiscard]] virtual float HalfHoleWidth() const = 0;
    // The hole starts (or stops) closing over time.
    virtual void setModifyHoleWidthOverTimeEnabled(bool enabled) = 0;
    // Switches off every collider of the obstacle's visual, so the ship leaves without touching it.
    virtual void disableVisualColliders() = 0;
    // A spear's side of the screen and whether its properties are mirrored; fields answer Left, false.
    [[nodiscard]] virtual ScreenSide spearSide() const { return ScreenSide::Left; }
    [[nodiscard]] virtual bool isReversed() const { return false; }
    // Leaving a side-gravitation position: when the obstacle's segment is a composite that asks for it
    // (its DisableCollidersOnSideGravitation), the colliders of the segment's other live obstacles whose y is
    // at most height are switched off; obstacles above keep theirs. Nothing for plain segments.
    virtual void disableSegmentCollidersAtOrBelow(float height) { (void)height; }
};

// A weak reference to a gravity obstacle: get() is nullptr once the obstacle's object has been destroyed.
class GravityObstacleRef {
public:
    GravityObstacleRef() = default;
    explicit GravityObstacleRef(GravityObstacle* obstacle)
        : object_(obstacle != nullptr ? &obstacle->gravityObject() : nullptr), obstacle_(obstacle) {}

    [[nodiscard]] GravityObstacle* get() const { return object_.get() != nullptr ? obstacle_ : nullptr; }
    [[nodiscard]] bool assigned() const { return obstacle_ != nullptr; }

private:
    engine::WeakObject object_;
    GravityObstacle* obstacle_ = nullptr;
};

}  // namespace game
