#pragma once
// SegmentGroupType: the kind of a segment group and of every segment taken from it. Mode rules, obstacle
// colours, background flashes and sounds follow it.

#include <cstdint>

namespace engine {
class TypeRegistry;
}

namespace game {

enum class SegmentGroupType : std::int32_t {
    Collect = 0,                  // campaign zone group
    Fast = 1,                     // campaign zone group
    Slow = 2,                     // campaign zone group
    Special = 3,                  // campaign zone group: earns multiplier and power-up progress
    Sprint = 4,                   // campaign zone group, played when a zone is left
    Tutorial = 5,                 // the tutorial's ordered templates
    Interrupt = 6,                // the interrupt group shared by all zones
    GoalMessage = 7,              // the goal-message group shared by all zones
    Challenge = 8,                // the ordered templates of a challenge
    ArcadeEndurance = 9,          // arcade group
    ArcadeComplexEndurance = 10,  // arcade group
    ArcadeRisk = 11,              // arcade group
    ArcadeComplexRisk = 12,       // arcade group
    ArcadePowerUp = 13            // arcade group
};

// The enumerator's name ("GoalMessage"); "unknown" for a value outside the enumeration.
[[nodiscard]] const char* segmentGroupTypeName(SegmentGroupType type);
// The types a campaign zone's sequence may name, and an arcade phase's.
[[nodiscard]] bool isZoneSequenceType(SegmentGroupType type);
[[nodiscard]] bool isArcadeType(SegmentGroupType type);

void registerSegmentGroupType(engine::TypeRegistry& types);

}  // namespace game
