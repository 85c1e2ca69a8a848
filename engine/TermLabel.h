#pragma once
// TermLabel: gives the Label on its object the text of a term in the player's language when the object
// wakes, so that a template's fixed texts (button captions, titles) are written as term keys. A term
// with no text anywhere keeps the label's own text.

#include "engine/Component.h"

#include <string>

namespace engine {

class TypeRegistry;

class TermLabel : public Component {
public:
    static void registerType(TypeRegistry& types);

    std::string term;

    void awake() override { apply(); }
    // Sets the text again (after the language changed).
    void apply();
};

}  // namespace engine
