#pragma once
// The rules the level data is checked against when it is read (and so when the build packs it): faults
// are reported through the reader, naming the file and the field. Every range here includes both ends.

#include "engine/ContentReader.h"

#include <fmt/format.h>

#include <string_view>

namespace game::levelrules {

template <class T>
void inRange(engine::ContentReader& reader, std::string_view field, T value, T min, T max) {
    if (value < min || value > max) {
        const auto step = reader.at(field);
        reader.fail(fmt::format("{} is out of range [{}, {}]", value, min, max));
    }
}

}  // namespace game::levelrules
