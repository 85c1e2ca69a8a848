/*
 * Takes an arcade run through timed phases, each with a repeating sequence of group types, and
 * hands out the segment group that is due. Two indexes hold the place: CheckTimedEvents moves the
 * phase on with play time, UpdateNextSegmentGroup moves the position within the phase.
 * GetNextSegmentGroup does not advance, so a caller gets the same group again until one of those
 * two has moved. Init sets both indexes to zero and prepares the groups, so it belongs before a
 * run.
 */
#include "level/ArcadeZone.h"

#include "engine/TypeRegistry.h"
#include "level/LevelController.h"
#include "level/LevelDataRules.h"

#include <stdexcept>
#include <string>

namespace game {

void ArcadeZone::Init() {
    currentSegmentGroupTypeSequenceIndex = 0;
    currentSegmentGroupTypeIndex = 0;
    enduranceSegmentGroup.Init(SegmentGroupType::ArcadeEndurance);
    complexEnduranceSegmentGroup.Init(SegmentGroupType::ArcadeComplexEndurance);
    riskSegmentGroup.Init(SegmentGroupType::ArcadeRisk);
    complexRiskSegmentGroup.Init(SegmentGroupType::ArcadeComplexRisk);
    powerUpSegmentGroup.Init(SegmentGroupType::ArcadePowerUp);
}

SegmentGroup& ArcadeZone::GetNextSegmentGroup() {
    // An empty sequence is refused like a missing one: the wrap below falls back to position 0,
    // which an empty sequence does not have.
    if (static_cast<std::size_t>(currentSegmentGroupTypeSequenceIndex) >= segmentGroupTypeSequences.size() ||
        segmentGroupTypeSequences[static_cast<std::size_t>(currentSegmentGroupTypeSequenceIndex)].Count() ==
            0) {
        throw std::logic_error("The arcade has no group-type sequence for its phase");
    }
    const SegmentGroupTypeSequence& phase =
        segmentGroupTypeSequences[static_cast<std::size_t>(currentSegmentGroupTypeSequenceIndex)];
    // A position carried over from a longer phase starts the shorter one over instead of reading past it.
    if (currentSegmentGroupTypeIndex >= phase.Count()) {
        currentSegmentGroupTypeIndex = 0;
    }
    return GetSegmentGroup(phase[currentSegmentGroupTypeIndex]);
}

void ArcadeZone::UpdateNextSegmentGroup() {
    const auto phase = static_cast<std::size_t>(currentSegmentGroupTypeSequenceIndex);
    // The bounds test comes first, so a phase without a sequence is not indexed and merely resets
    // the position. Otherwise the increment happens inside the condition: with three entries the
    // position goes 0, 1, 2, and the 3 that follows wraps to 0.
    if (phase >= segmentGroupTypeSequences.size() ||
        ++currentSegmentGroupTypeIndex >= segmentGroupTypeSequences[phase].Count()) {
        currentSegmentGroupTypeIndex = 0;
    }
}

SegmentGroup& ArcadeZone::GetSegmentGroup(SegmentGroupType type) {
    switch (type) {
        case SegmentGroupType::ArcadeEndurance:
            return enduranceSegmentGroup;
        case SegmentGroupType::ArcadeComplexEndurance:
            return complexEnduranceSegmentGroup;
        case SegmentGroupType::ArcadeRisk:
            return riskSegmentGroup;
        case SegmentGroupType::ArcadeComplexRisk:
            return complexRiskSegmentGroup;
        case SegmentGroupType::ArcadePowerUp:
            return powerUpSegmentGroup;
        default:
            throw std::invalid_argument(std::string("Uknown SegmentGroupType: ") +
                                        segmentGroupTypeName(type));
    }
}

void ArcadeZone::CheckTimedEvents(float time) {
    // Recorded in every mode, before the mode test of the phase step, because
    // HasUnlockedExtraLifeCollectable compares this value.
    currentTime = time;
    TryUpdateSegmentSequence(time);
}

void ArcadeZone::TryUpdateSegmentSequence(float time) {
    const LevelController* level = LevelController::Instance();
    if (level == nullptr || level->CurrentGameMode() != GameMode::Arcade) {
        return;
    }
    const auto phase = static_cast<std::size_t>(currentSegmentGroupTypeSequenceIndex);
    // With end times 30 and 60, a first call at 65 moves phase 0 to 1 and the next call moves 1 to
    // 2. Phase 2 has no end time, so the bounds test keeps it for the rest of the run. The
    // position is left alone here; GetNextSegmentGroup brings it back into range.
    if (phase < segmentSequenceUpdateTimes.size() && time >= segmentSequenceUpdateTimes[phase]) {
        ++currentSegmentGroupTypeSequenceIndex;
    }
}

void ArcadeZone::check(const ArcadeZone& arcade, engine::ContentReader& reader) {
    using levelrules::inRange;
    {
        const auto step = reader.at("segmentGroupTypeSequences");
        // The last phase has no end time, so the default times 30 and 60 need three sequences.
        // More than that are accepted.
        if (arcade.segmentGroupTypeSequences.size() < arcade.segmentSequenceUpdateTimes.size() + 1) {
            reader.fail(fmt::format(
                "{} phase times need {} sequences, found {}", arcade.segmentSequenceUpdateTimes.size(),
                arcade.segmentSequenceUpdateTimes.size() + 1, arcade.segmentGroupTypeSequences.size()));
        }
        for (std::size_t p = 0; p < arcade.segmentGroupTypeSequences.size(); ++p) {
            const auto at = reader.at(p);
            levelrules::checkSequence(reader, arcade.segmentGroupTypeSequences[p].sequence, &isArcadeType,
                                      "the arcade");
        }
    }
    {
        const auto step = reader.at("segmentSequenceUpdateTimes");
        for (std::size_t p = 0; p < arcade.segmentSequenceUpdateTimes.size(); ++p) {
            const float time = arcade.segmentSequenceUpdateTimes[p];
            // Equal times fail as well: in 30, 30 the second entry is reported. The first entry
            // has no predecessor and is only compared with 0.
            if (time <= 0.0f || (p > 0 && time <= arcade.segmentSequenceUpdateTimes[p - 1])) {
                const auto at = reader.at(p);
                reader.fail(fmt::format("{} s: the phase times must be above 0 and rise", time));
            }
        }
    }
    const std::pair<const char*, SegmentGroupType> groups[] = {
        {"enduranceSegmentGroup", SegmentGroupType::ArcadeEndurance},
        {"complexEnduranceSegmentGroup", SegmentGroupType::ArcadeComplexEndurance},
        {"riskSegmentGroup", SegmentGroupType::ArcadeRisk},
        {"complexRiskSegmentGroup", SegmentGroupType::ArcadeComplexRisk},
        {"powerUpSegmentGroup", SegmentGroupType::ArcadePowerUp}};
    for (const auto& [field, type] : groups) {
        // A group counts as used once its type stands in the sequence of at least one phase;
        // checkNames receives the result along with the group.
        bool used = false;
        for (const SegmentGroupTypeSequence& phase : arcade.segmentGroupTypeSequences) {
            for (SegmentGroupType entry : phase.sequence) {
                used = used || entry == type;
            }
        }
        const auto step = reader.at(field);
        // GetSegmentGroup is not const, hence the cast; it only selects a member. Going through it
        // checks the same group that the type yields during a run.
        SegmentGroup::checkNames(const_cast<ArcadeZone&>(arcade).GetSegmentGroup(type), reader, used);
    }
    levelrules::checkSpeedUp(reader, arcade.TimeScaleIncreaseDelay, arcade.TimeScaleIncreaseDuration,
                             arcade.TimeScaleIncreaseToValue);
    inRange(reader, "extraLifeCollectableUnlockTime", arcade.extraLifeCollectableUnlockTime, 0.0f, 3600.0f);
}

void ArcadeZone::registerType(engine::TypeRegistry& types) {
    types.structure<ArcadeZone>("ArcadeZone")
        .field("enduranceSegmentGroup", &ArcadeZone::enduranceSegmentGroup)
        .field("complexEnduranceSegmentGroup", &ArcadeZone::complexEnduranceSegmentGroup)
        .field("riskSegmentGroup", &ArcadeZone::riskSegmentGroup)
        .field("complexRiskSegmentGroup", &ArcadeZone::complexRiskSegmentGroup)
        .field("powerUpSegmentGroup", &ArcadeZone::powerUpSegmentGroup)
        .field("segmentGroupTypeSequences", &ArcadeZone::segmentGroupTypeSequences)
        .field("segmentSequenceUpdateTimes", &ArcadeZone::segmentSequenceUpdateTimes)
        .field("timeScaleIncreaseDelay", &ArcadeZone::TimeScaleIncreaseDelay)
        .field("timeScaleIncreaseDuration", &ArcadeZone::TimeScaleIncreaseDuration)
        .field("timeScaleIncreaseToValue", &ArcadeZone::TimeScaleIncreaseToValue)
        .field("extraLifeCollectableUnlockTime", &ArcadeZone::extraLifeCollectableUnlockTime)
        .check(&ArcadeZone::check);
}

}  // namespace game
