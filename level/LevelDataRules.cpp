/*
 * Checks group-type sequences and speed-up settings, placing each fault at its field or entry
 * through nested reader steps.
 */
#include "level/LevelDataRules.h"

#include <string>

namespace game::levelrules {

void checkSequence(engine::ContentReader& reader, const std::vector<SegmentGroupType>& sequence,
                   bool (*playable)(SegmentGroupType), std::string_view owner) {
    // Held to the end of the function, so a bad third entry is reported under sequence, then index
    // 2.
    const auto step = reader.at("sequence");
    if (sequence.empty()) {
        reader.fail(fmt::format("{}'s sequence needs at least one group type", owner));
    }
    for (std::size_t i = 0; i < sequence.size(); ++i) {
        if (!playable(sequence[i])) {
            const auto at = reader.at(i);
            reader.fail(fmt::format("{} cannot play {} segments", owner, segmentGroupTypeName(sequence[i])));
        }
    }
}

void checkSpeedUp(engine::ContentReader& reader, float delay, float duration, float toValue) {
    inRange(reader, "timeScaleIncreaseDelay", delay, 0.0f, 3600.0f);
    inRange(reader, "timeScaleIncreaseDuration", duration, 0.1f, 3600.0f);
    // The minimum of 1 means a speed-up can't slow the game: 0.9 fails, 1 passes.
    inRange(reader, "timeScaleIncreaseToValue", toValue, 1.0f, 4.0f);
}

}  // namespace game::levelrules
