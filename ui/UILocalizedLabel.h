#pragma once
// UILocalizedLabel: a label whose text is a term, translated into the current language each time the
// label is shown (the term itself when no table has it). Labels whose text the code writes need none.
#include "engine/Component.h"

#include <string>

namespace engine {
class TypeRegistry;
}

namespace game {

class UILocalizedLabel : public engine::Component {
public:
    static void registerType(engine::TypeRegistry& types);

    /* CONTENT */
    std::string term;

    // Writes the term's text into the label on this object.
    void Refresh();

    void onEnable() override { Refresh(); }
};

}  // namespace game
