/*
 * One table pairs segment group types with their text names, and both the type-to-name lookup and
 * the registration with the type registry read it, so the two agree. The two predicates do not use
 * the table: one lists the zone types case by case, the other tests a range of enumerator values.
 */
#include "level/SegmentGroupType.h"

#include "engine/TypeRegistry.h"

#include <array>
#include <string>
#include <utility>

namespace game {

namespace {

// A new enumerator needs an entry here and a count raised to match: surplus entries fail to
// compile, while a count set too high leaves a null name paired with Collect (0).
constexpr std::array<std::pair<const char*, SegmentGroupType>, 14> kNames{{
    {"Collect", SegmentGroupType::Collect},
    {"Fast", SegmentGroupType::Fast},
    {"Slow", SegmentGroupType::Slow},
    {"Special", SegmentGroupType::Special},
    {"Sprint", SegmentGroupType::Sprint},
    {"Tutorial", SegmentGroupType::Tutorial},
    {"Interrupt", SegmentGroupType::Interrupt},
    {"GoalMessage", SegmentGroupType::GoalMessage},
    {"Challenge", SegmentGroupType::Challenge},
    {"ArcadeEndurance", SegmentGroupType::ArcadeEndurance},
    {"ArcadeComplexEndurance", SegmentGroupType::ArcadeComplexEndurance},
    {"ArcadeRisk", SegmentGroupType::ArcadeRisk},
    {"ArcadeComplexRisk", SegmentGroupType::ArcadeComplexRisk},
    {"ArcadePowerUp", SegmentGroupType::ArcadePowerUp},
}};

}  // namespace

const char* segmentGroupTypeName(SegmentGroupType type) {
    for (const auto& [name, value] : kNames) {
        if (value == type) {
            return name;
        }
    }
    return "unknown";
}

bool isZoneSequenceType(SegmentGroupType type) {
    switch (type) {
        case SegmentGroupType::Collect:
        case SegmentGroupType::Fast:
        case SegmentGroupType::Slow:
        case SegmentGroupType::Special:
        case SegmentGroupType::Sprint:
        case SegmentGroupType::Interrupt:
        case SegmentGroupType::GoalMessage:
            return true;
        // Tutorial, Challenge, the arcade types and values outside the enumeration end here, so a
        // new type is refused until it is listed above.
        default:
            return false;
    }
}

// Relies on the arcade enumerators staying contiguous: ArcadeRisk (11) lies within 9 to 13 and
// passes, Challenge (8) does not.
bool isArcadeType(SegmentGroupType type) {
    return type >= SegmentGroupType::ArcadeEndurance && type <= SegmentGroupType::ArcadePowerUp;
}

void registerSegmentGroupType(engine::TypeRegistry& types) {
    std::vector<std::pair<std::string, SegmentGroupType>> entries;
    for (const auto& [name, value] : kNames) {
        entries.emplace_back(name, value);
    }
    types.enumeration<SegmentGroupType>("SegmentGroupType", std::move(entries));
}

}  // namespace game
