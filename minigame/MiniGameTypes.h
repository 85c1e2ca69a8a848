#pragma once
// The mini-game's content types. The program, the archive packer and the content tests register them
// beside the game library's (game::registerGameTypes), which knows nothing of the mini-game.

namespace engine {
class TypeRegistry;
}

namespace skarnet {

void registerMiniGameTypes(engine::TypeRegistry& types);

}  // namespace skarnet
