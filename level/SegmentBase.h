#pragma once
// SegmentBase and SegmentGroup: a piece of the course and the group it was taken from, with what the run
// reads of them. The level generation completes both (obstacles, dash positions, sounds, composites).

#include "engine/Component.h"

#include <cstdint>
#include <string>

namespace game {

enum class SegmentGroupType : std::int32_t {
    Collect = 0,
    Fast = 1,
    Slow = 2,
    Special = 3,
    Sprint = 4,
    Tutorial = 5,
    Interrupt = 6,
    GoalMessage = 7,
    Challenge = 8,
    ArcadeEndurance = 9,
    ArcadeComplexEndurance = 10,
    ArcadeRisk = 11,
    ArcadeComplexRisk = 12,
    ArcadePowerUp = 13
};
[[nodiscard]] const char* segmentGroupTypeName(SegmentGroupType type);

struct SegmentGroup {
    game::SegmentGroupType segmentGroupType = game::SegmentGroupType::Collect;
    [[nodiscard]] game::SegmentGroupType SegmentGroupType() const { return segmentGroupType; }
};

class SegmentBase : public engine::Component {
public:
    // The group it came from; nullptr for a segment placed without one.
    const game::SegmentGroup* SegmentGroup = nullptr;
    int DifficultyIndex = 0;
    bool EnableCollectablesAfterSegment = true;

    [[nodiscard]] bool hasGroupType(SegmentGroupType type) const {
        return SegmentGroup != nullptr && SegmentGroup->segmentGroupType == type;
    }
};

}  // namespace game
