#include "engine/EngineTypes.h"

#include "engine/ContentAssets.h"
#include "engine/ContentLibrary.h"
#include "engine/Easing.h"
#include "engine/TypeRegistry.h"

namespace engine {

void registerEngineTypes(TypeRegistry& types) {
    types.enumeration<Ease>("Ease", easeNames());
    types.structure<SceneSettings>("SceneSettings")
        .field("background", &SceneSettings::background)
        .field("gravity", &SceneSettings::gravity);
    Palette::registerType(types);
    CurveAsset::registerType(types);
    GradientAsset::registerType(types);
}

}  // namespace engine
