#pragma once
// MiniTermLabel: shows the translation of a term key in the label on its object, from creation on
// (the key's own text stays when the term has no translation).

#include "engine/Component.h"

#include <string>

namespace engine {
class TypeRegistry;
}

namespace skarnet {

class MiniTermLabel : public engine::Component {
public:
    static void registerType(engine::TypeRegistry& types);

    std::string term;

    void awake() override;
};

}  // namespace skarnet
