#pragma once
// The engine's own content types. Each library that defines content types has one such list function
// that calls the registration block next to each of its classes.

namespace engine {

class TypeRegistry;

void registerEngineTypes(TypeRegistry& types);

}  // namespace engine
