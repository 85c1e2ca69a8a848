#pragma once
// OrderedSegmentGroup: segment templates in play order, a record loaded by name (the tutorial and each
// challenge course). Its templates load with it.

#include "level/SegmentGroup.h"

#include <vector>

namespace engine {
class TypeRegistry;
}

namespace game {

struct OrderedSegmentGroup {
    std::vector<SegmentTemplate> segments;

    [[nodiscard]] const std::vector<SegmentTemplate>& Segments() const { return segments; }
    [[nodiscard]] const SegmentTemplate& GetSegment(int index) const {
        return segments[static_cast<std::size_t>(index)];
    }

    static void registerType(engine::TypeRegistry& types);
};

// TutorialTexts: the term keys shown during the tutorial, one per tutorial template, in tutorial order.
struct TutorialTexts {
    std::vector<std::string> tutorialSegmentTexts;

    [[nodiscard]] const std::vector<std::string>& TutorialSegmentTexts() const {
        return tutorialSegmentTexts;
    }

    static void registerType(engine::TypeRegistry& types);
};

}  // namespace game
