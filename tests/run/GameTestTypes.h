#pragma once
// The game's content types in the global registry, once per test program (as the program registers them
// at start-up); with the mini-game's too for the tests that read every content file (their programs link
// the mini-game's library).

#include "engine/TypeRegistry.h"
#include "minigame/MiniGameTypes.h"
#include "run/GameTypes.h"

namespace testing_support {

inline void useGameTypes() {
    static const bool registered = [] {
        game::registerGameTypes(engine::TypeRegistry::global());
        return true;
    }();
    (void)registered;
}

inline void useContentTypes() {
    useGameTypes();
    static const bool registered = [] {
        skarnet::registerMiniGameTypes(engine::TypeRegistry::global());
        return true;
    }();
    (void)registered;
}

}  // namespace testing_support
