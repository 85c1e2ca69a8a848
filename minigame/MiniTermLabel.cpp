/*
 * Translates the label on its own object once, at wake-up, and does nothing without a label or a
 * term.
 */
#include "minigame/MiniTermLabel.h"

#include "engine/GameObject.h"
#include "engine/Label.h"
#include "engine/TypeRegistry.h"
#include "run/StringUtils.h"

namespace skarnet {

void MiniTermLabel::registerType(engine::TypeRegistry& types) {
    types.component<MiniTermLabel>("MiniTermLabel").field("term", &MiniTermLabel::term);
}

void MiniTermLabel::awake() {
    engine::Label* label = gameObject().getComponent<engine::Label>();
    if (label == nullptr || term.empty()) {
        return;
    }
    // A result equal to the key counts as untranslated, so the label keeps its present text.
    if (std::string text = game::StringUtils::Localize(term); text != term) {
        label->setText(std::move(text));
    }
}

}  // namespace skarnet
