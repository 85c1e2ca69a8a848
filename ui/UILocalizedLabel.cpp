/*
 * Looks the term up through StringUtils and writes the result into the Label on the same object;
 * an empty term or an object without a Label changes nothing.
 */
#include "ui/UILocalizedLabel.h"

#include "engine/GameObject.h"
#include "engine/Label.h"
#include "engine/TypeRegistry.h"
#include "run/StringUtils.h"

namespace game {

void UILocalizedLabel::Refresh() {
    if (term.empty()) {
        return;
    }
    if (engine::Label* label = gameObject().getComponent<engine::Label>()) {
        label->setText(StringUtils::Localize(term));
    }
}

void UILocalizedLabel::registerType(engine::TypeRegistry& types) {
    types.component<UILocalizedLabel>("UILocalizedLabel").field("term", &UILocalizedLabel::term);
}

}  // namespace game
