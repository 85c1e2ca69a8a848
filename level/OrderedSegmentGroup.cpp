/*
 * Registers two content records with load-time checks, so that an empty segment list, an empty
 * text list or an empty key is reported at the place in the content where it occurs.
 */
#include "level/OrderedSegmentGroup.h"

#include "engine/TypeRegistry.h"

namespace game {

void OrderedSegmentGroup::registerType(engine::TypeRegistry& types) {
    types.record<OrderedSegmentGroup>("OrderedSegmentGroup")
        .field("segments", &OrderedSegmentGroup::segments)
        .check([](const OrderedSegmentGroup& group, engine::ContentReader& reader) {
            // GetSegment indexes without a range check, so a group with no templates would have
            // nothing valid to return.
            if (group.segments.empty()) {
                const auto step = reader.at("segments");
                reader.fail("an ordered segment group needs at least one template");
            }
        });
}

void TutorialTexts::registerType(engine::TypeRegistry& types) {
    types.record<TutorialTexts>("TutorialTexts")
        .field("tutorialSegmentTexts", &TutorialTexts::tutorialSegmentTexts)
        .check([](const TutorialTexts& texts, engine::ContentReader& reader) {
            const auto step = reader.at("tutorialSegmentTexts");
            if (texts.tutorialSegmentTexts.empty()) {
                reader.fail("the tutorial needs at least one text");
            }
            for (std::size_t i = 0; i < texts.tutorialSegmentTexts.size(); ++i) {
                if (texts.tutorialSegmentTexts[i].empty()) {
                    // Made while step is still in scope, so the path names the entry inside the
                    // list: for "a", "" it is index 1.
                    const auto at = reader.at(i);
                    reader.fail("an empty term key");
                }
            }
        });
}

}  // namespace game
