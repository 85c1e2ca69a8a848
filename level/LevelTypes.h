#pragma once
// The level's content types: the group-type enumeration, the level definition and its records, the
// level controller and the level tester.

namespace engine {
class TypeRegistry;
}

namespace game {

void registerLevelTypes(engine::TypeRegistry& types);

}  // namespace game
