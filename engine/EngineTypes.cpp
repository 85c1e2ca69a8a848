#include "engine/EngineTypes.h"

#include "engine/ContentLibrary.h"
#include "engine/TypeRegistry.h"

namespace engine {

void registerEngineTypes(TypeRegistry& types) {
    types.structure<SceneSettings>("SceneSettings")
        .field("background", &SceneSettings::background)
        .field("gravity", &SceneSettings::gravity);
}

}  // namespace engine
