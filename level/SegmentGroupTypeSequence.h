#pragma once
// SegmentGroupTypeSequence: the cyclic order in which a zone (or an arcade phase) uses its groups.

#include "level/SegmentGroupType.h"

#include <cstddef>
#include <vector>

namespace game {

struct SegmentGroupTypeSequence {
    std::vector<SegmentGroupType> sequence;

    [[nodiscard]] const std::vector<SegmentGroupType>& Sequence() const { return sequence; }
    [[nodiscard]] int Count() const { return static_cast<int>(sequence.size()); }
    [[nodiscard]] SegmentGroupType operator[](int index) const {
        return sequence[static_cast<std::size_t>(index)];
    }
};

}  // namespace game
