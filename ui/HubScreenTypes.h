#pragma once
// The content types of the screens between runs: landing, pause, the game-over hub with its tabs and
// panels, and the popups.

namespace engine {
class TypeRegistry;
}

namespace game {

void registerHubScreenTypes(engine::TypeRegistry& types);

}  // namespace game
