#pragma once
// Content replaces a segment's rotation records whole (their link to the segment included), so a kind
// links them to their segment again before it builds.

#include "level/SegmentBase.h"

namespace game {

inline void linkRotationProperties(SegmentBase& segment) {
    segment.rotationProperties.segment = &segment;
    segment.gfxRotationProperties.segment = &segment;
    segment.gfxPartsRotationProperties.segment = &segment;
}

}  // namespace game
