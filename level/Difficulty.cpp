#include "level/Difficulty.h"

#include "engine/ContentLibrary.h"
#include "engine/TypeRegistry.h"
#include "level/LevelDataRules.h"

#include <limits>
#include <stdexcept>
#include <string>

namespace game {

void Difficulty::Init(SegmentGroup& interruptGroup, SegmentGroup& goalMessageGroup) {
    if (IsInitialized) {
        return;
    }
    IsInitialized = true;
    interruptSegmentGroup = &interruptGroup;
    goalMessageSegmentGroup = &goalMessageGroup;
    currentSegmentGroupTypeIndex = 0;
    collectSegmentGroup.Init(SegmentGroupType::Collect);
    fastSegmentGroup.Init(SegmentGroupType::Fast);
    slowSegmentGroup.Init(SegmentGroupType::Slow);
    specialSegmentGroup.Init(SegmentGroupType::Special);
    sprintSegmentGroup.Init(SegmentGroupType::Sprint);
}

SegmentGroup& Difficulty::GetNextSegmentGroup() {
    if (segmentGroupTypeSequences.Count() == 0) {
        throw std::logic_error("The zone " + name + " has no group-type sequence");
    }
    return GetSegmentGroup(segmentGroupTypeSequences[currentSegmentGroupTypeIndex]);
}

void Difficulty::UpdateNextSegmentGroup() {
    if (++currentSegmentGroupTypeIndex == segmentGroupTypeSequences.Count()) {
        currentSegmentGroupTypeIndex = 0;
    }
}

SegmentGroup& Difficulty::GetSegmentGroup(SegmentGroupType type) {
    switch (type) {
        case SegmentGroupType::Collect:
            return collectSegmentGroup;
        case SegmentGroupType::Fast:
            return fastSegmentGroup;
        case SegmentGroupType::Slow:
            return slowSegmentGroup;
        case SegmentGroupType::Special:
            return specialSegmentGroup;
        case SegmentGroupType::Sprint:
            return sprintSegmentGroup;
        case SegmentGroupType::Interrupt:
            if (interruptSegmentGroup != nullptr) {
                return *interruptSegmentGroup;
            }
            break;
        case SegmentGroupType::GoalMessage:
            if (goalMessageSegmentGroup != nullptr) {
                return *goalMessageSegmentGroup;
            }
            break;
        default:
            break;
    }
    throw std::invalid_argument(std::string("Uknown SegmentGroupType: ") + segmentGroupTypeName(type));
}

void Difficulty::check(const Difficulty& zone, engine::ContentReader& reader) {
    using levelrules::inRange;
    {
        const auto step = reader.at("segmentGroupTypeSequences");
        levelrules::checkSequence(reader, zone.segmentGroupTypeSequences.sequence, &isZoneSequenceType,
                                  "a zone");
    }
    const auto used = [&](SegmentGroupType type) {
        for (SegmentGroupType entry : zone.segmentGroupTypeSequences.sequence) {
            if (entry == type) {
                return true;
            }
        }
        return false;
    };
    const std::pair<const char*, SegmentGroupType> own[] = {
        {"collectSegmentGroup", SegmentGroupType::Collect},
        {"fastSegmentGroup", SegmentGroupType::Fast},
        {"slowSegmentGroup", SegmentGroupType::Slow},
        {"specialSegmentGroup", SegmentGroupType::Special},
        {"sprintSegmentGroup", SegmentGroupType::Sprint}};
    for (const auto& [field, type] : own) {
        const auto step = reader.at(field);
        // The sprint group is needed when the zone is left; the level definition checks that.
        SegmentGroup::checkNames(const_cast<Difficulty&>(zone).GetSegmentGroup(type), reader, used(type));
    }
    if (reader.library() != nullptr && !reader.library()->hasResource(zone.palette)) {
        const auto step = reader.at("palette");
        reader.fail("no palette '" + zone.palette + "'");
    }
    constexpr int kMaxOrbs = 1'000'000;
    inRange(reader, "orbsCountToAdvance", zone.OrbsCountToAdvance, 1, kMaxOrbs);
    inRange(reader, "minimumOrbsLeftForMegaJump", zone.MinimumOrbsLeftForMegaJump, 0, kMaxOrbs);
    for (const char* field : {"specialSegmentsPerMultiplier", "specialSegmentsPerPowerUp"}) {
        const std::vector<int>& counts = std::string_view(field) == "specialSegmentsPerMultiplier"
                                             ? zone.SpecialSegmentsPerMultiplier
                                             : zone.SpecialSegmentsPerPowerUp;
        const auto step = reader.at(field);
        for (std::size_t i = 0; i < counts.size(); ++i) {
            const auto at = reader.at(i);
            if (counts[i] < 1 || counts[i] > 100) {
                reader.fail(fmt::format("{} is out of range [1, 100]", counts[i]));
            }
        }
    }
    if (zone.HasInterruptSegments) {
        const auto step = reader.at("interruptSegmentTimes");
        if (zone.InterruptSegmentTimes.empty()) {
            reader.fail("a zone with interrupts needs at least one interrupt time");
        }
        for (std::size_t i = 0; i < zone.InterruptSegmentTimes.size(); ++i) {
            const auto at = reader.at(i);
            if (zone.InterruptSegmentTimes[i] < 1.0f || zone.InterruptSegmentTimes[i] > 3600.0f) {
                reader.fail(fmt::format("{} is out of range [1, 3600]", zone.InterruptSegmentTimes[i]));
            }
        }
    }
    levelrules::checkSpeedUp(reader, zone.TimeScaleIncreaseDelay, zone.TimeScaleIncreaseDuration,
                             zone.TimeScaleIncreaseToValue);
}

void Difficulty::registerType(engine::TypeRegistry& types) {
    types.structure<Difficulty>("Difficulty")
        .field("name", &Difficulty::name)
        .field("palette", &Difficulty::palette)
        .field("collectSegmentGroup", &Difficulty::collectSegmentGroup)
        .field("fastSegmentGroup", &Difficulty::fastSegmentGroup)
        .field("slowSegmentGroup", &Difficulty::slowSegmentGroup)
        .field("specialSegmentGroup", &Difficulty::specialSegmentGroup)
        .field("sprintSegmentGroup", &Difficulty::sprintSegmentGroup)
        .field("segmentGroupTypeSequences", &Difficulty::segmentGroupTypeSequences)
        .field("orbsCountToAdvance", &Difficulty::OrbsCountToAdvance)
        .field("minimumOrbsLeftForMegaJump", &Difficulty::MinimumOrbsLeftForMegaJump)
        .field("specialSegmentsPerMultiplier", &Difficulty::SpecialSegmentsPerMultiplier)
        .field("specialSegmentsPerPowerUp", &Difficulty::SpecialSegmentsPerPowerUp)
        .field("interruptSegmentTimes", &Difficulty::InterruptSegmentTimes)
        .field("hasMultiplier", &Difficulty::HasMultiplier)
        .field("hasShield", &Difficulty::HasShield)
        .field("hasMegaJump", &Difficulty::HasMegaJump)
        .field("hasInterruptSegments", &Difficulty::HasInterruptSegments)
        .field("hasTimeScaleIncrease", &Difficulty::HasTimeScaleIncrease)
        .field("timeScaleIncreaseDelay", &Difficulty::TimeScaleIncreaseDelay)
        .field("timeScaleIncreaseDuration", &Difficulty::TimeScaleIncreaseDuration)
        .field("timeScaleIncreaseToValue", &Difficulty::TimeScaleIncreaseToValue)
        .check(&Difficulty::check);
}

}  // namespace game
