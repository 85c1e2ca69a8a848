#pragma once
// The game's content types in the global registry, once per test program (as the program registers them
// at start-up).

#include "engine/TypeRegistry.h"
#include "run/GameTypes.h"

namespace testing_support {

inline void useGameTypes() {
    static const bool registered = [] {
        game::registerGameTypes(engine::TypeRegistry::global());
        return true;
    }();
    (void)registered;
}

}  // namespace testing_support
