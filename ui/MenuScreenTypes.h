#pragma once
// The content types of the menu screens (hangar, artefacts, settings, leaderboard, achievements) and
// their tiles, rows and panels.
namespace engine {
class TypeRegistry;
}

namespace game {

void registerMenuScreenTypes(engine::TypeRegistry& types);

}  // namespace game
