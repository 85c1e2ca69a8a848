#include "level/SegmentBase.h"

namespace game {

const char* segmentGroupTypeName(SegmentGroupType type) {
    switch (type) {
        case SegmentGroupType::Collect:
            return "Collect";
        case SegmentGroupType::Fast:
            return "Fast";
        case SegmentGroupType::Slow:
            return "Slow";
        case SegmentGroupType::Special:
            return "Special";
        case SegmentGroupType::Sprint:
            return "Sprint";
        case SegmentGroupType::Tutorial:
            return "Tutorial";
        case SegmentGroupType::Interrupt:
            return "Interrupt";
        case SegmentGroupType::GoalMessage:
            return "GoalMessage";
        case SegmentGroupType::Challenge:
            return "Challenge";
        case SegmentGroupType::ArcadeEndurance:
            return "ArcadeEndurance";
        case SegmentGroupType::ArcadeComplexEndurance:
            return "ArcadeComplexEndurance";
        case SegmentGroupType::ArcadeRisk:
            return "ArcadeRisk";
        case SegmentGroupType::ArcadeComplexRisk:
            return "ArcadeComplexRisk";
        case SegmentGroupType::ArcadePowerUp:
            return "ArcadePowerUp";
    }
    return "unknown";
}

}  // namespace game
