#pragma once
// The content types of the segment kinds beyond the standard one (spears, gravity, lasers and closing
// walls, multi-platforms, composites) and of the gravity obstacles they build.

namespace engine {
class TypeRegistry;
}

namespace game {

// After the segment base's types.
void registerSegmentKindTypes(engine::TypeRegistry& types);

}  // namespace game
