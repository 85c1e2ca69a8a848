/*
 * Puts a term's text into the Label on the same object, asking has first because get would hand
 * back the key itself and overwrite the label's own text.
 */
#include "engine/TermLabel.h"

#include "engine/GameObject.h"
#include "engine/Label.h"
#include "engine/Terms.h"
#include "engine/TypeRegistry.h"

namespace engine {

void TermLabel::registerType(TypeRegistry& types) {
    types.component<TermLabel>("TermLabel").field("term", &TermLabel::term);
}

void TermLabel::apply() {
    Label* label = gameObject().getComponent<Label>();
    Terms& terms = Terms::global();
    if (label != nullptr && !term.empty() && terms.has(term)) {
        label->setText(terms.get(term));
    }
}

}  // namespace engine
