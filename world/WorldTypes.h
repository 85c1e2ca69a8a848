#pragma once
// The scenery's content types (palette setters, background, flashes, star field, effects), registered
// with the game's types.

namespace engine {
class TypeRegistry;
}

namespace game {

void registerWorldTypes(engine::TypeRegistry& types);

}  // namespace game
