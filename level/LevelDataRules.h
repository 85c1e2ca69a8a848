#pragma once
// The rules the level data is checked against when it is read (and so when the build packs it): faults
// are reported through the reader, naming the file and the field. Every range here includes both ends.

#include "engine/ContentReader.h"
#include "level/SegmentGroupType.h"

#include <fmt/format.h>

#include <string_view>
#include <vector>

namespace game::levelrules {

template <class T>
void inRange(engine::ContentReader& reader, std::string_view field, T value, T min, T max) {
    if (value < min || value > max) {
        const auto step = reader.at(field);
        reader.fail(fmt::format("{} is out of range [{}, {}]", value, min, max));
    }
}

// A group-type sequence (the reader at it): at least one entry, each one a type the owner ("a zone",
// "the arcade") can play.
void checkSequence(engine::ContentReader& reader, const std::vector<SegmentGroupType>& sequence,
                   bool (*playable)(SegmentGroupType), std::string_view owner);

// The speed-up of a zone or of the arcade: a delay of 0 to 3600 s, a ramp of 0.1 to 3600 s, to 1x to 4x.
void checkSpeedUp(engine::ContentReader& reader, float delay, float duration, float toValue);

}  // namespace game::levelrules
