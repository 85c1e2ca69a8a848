#pragma once
// SegmentBase: a piece of the course, with the group it was taken from and what the run reads of it. The
// segment issue completes it (obstacles, dash positions, sounds, composites).

#include "engine/Component.h"
#include "level/SegmentGroup.h"
#include "level/SegmentGroupType.h"

#include <cstdint>
#include <string>

namespace game {

class SegmentBase : public engine::Component {
public:
    // The group it came from; nullptr for a segment placed without one.
    const game::SegmentGroup* SegmentGroup = nullptr;
    int DifficultyIndex = 0;
    bool EnableCollectablesAfterSegment = true;

    // A dash into the segment's last dash position is a long-distance dash with the ship's own curve.
    bool useAlternativeDashCurve = false;
    [[nodiscard]] bool UseAlternativeDashCurve() const { return useAlternativeDashCurve; }
    // The ship entered a dash position of the segment: its obstacles hear it (the segment acts once).
    virtual void NotifyObstaclesPlayerEnteredSegment() {}

    [[nodiscard]] bool hasGroupType(SegmentGroupType type) const {
        return SegmentGroup != nullptr && SegmentGroup->SegmentGroupType() == type;
    }
};

}  // namespace game
