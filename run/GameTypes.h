#pragma once
// The game library's content types: every component, record, structure and enum that content of the run,
// the level, the world and the screens can name. Called once, at start-up, on the registry the game's
// content is read through (the program, the archive packer and the content tests).

namespace engine {
class TypeRegistry;
}

namespace game {

void registerGameTypes(engine::TypeRegistry& types);

}  // namespace game
