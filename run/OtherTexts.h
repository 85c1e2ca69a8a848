#pragma once
// OtherTexts: the term key of the hangar's refusal of an unlock with orbs.

#include <string>

namespace engine {
class TypeRegistry;
}

namespace game {

struct OtherTexts {
    std::string unlockWithOrbsErrorText;

    static void registerType(engine::TypeRegistry& types);
};

}  // namespace game
