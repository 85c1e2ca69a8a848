#pragma once
// SpearSegment: a column of spears (SpearObstacle), each reaching in from one side of the shaft and leaving
// the other side open. The side of each spear is chosen by spawnScreenSide: fixed, a fresh coin flip per
// spear, or alternating from a first side that is random, left or right. Otherwise it follows the standard
// chain: interpolated gaps, speeds, holes and rotations, one working record for the whole chain.

#include "level/StandardSegment.h"
#include "run/GameState.h"

#include <optional>
#include <typeinfo>

namespace game {

class SpearSegment : public StandardSegment {
public:
    ScreenSide spawnScreenSide = ScreenSide::Cycle;

    // Its state is the base's and its visuals' record, refilled by every build.
    [[nodiscard]] bool IsReusable() const override { return typeid(*this) == typeid(SpearSegment); }
    void InstantiateObstacles() override;
    // The side spear i comes from; prevObstacleSide is the previous spear's (0 before the first).
    [[nodiscard]] virtual ScreenSide GetObstacleSide(int obstacleIndex,
                                                     std::optional<float> normalizedHoleTargetPositionX,
                                                     ScreenSide prevObstacleSide);

protected:
    // The visual parts' entry for obstacle i: speed, direction, initial angle and limits.
    void FillPartsRotation(int i, ObstacleRotationProperties& entry);
    // The visuals' working record, filled anew by every build; kept so that its list of parts keeps its
    // memory from one use of the segment to the next.
    ObstacleGfxBaseProperties& VisualRecord();

private:
    ObstacleGfxBaseProperties visualRecord_{this};
};

// "Unknown ScreenSide: " and the value, for a side outside the six.
[[noreturn]] void throwUnknownScreenSide(ScreenSide side);
// The opposite side: Left gives Right, anything else Left.
[[nodiscard]] ScreenSide oppositeScreenSide(ScreenSide side);
// A coin flip between Left and Right.
[[nodiscard]] ScreenSide randomScreenSide();

}  // namespace game
