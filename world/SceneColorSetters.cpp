/*
 * Registers the scene's colour setters by name; the two gradient setters also expose the material
 * they paint.
 */
#include "world/SceneColorSetters.h"

#include "engine/TypeRegistry.h"

namespace game {

void registerSceneColorSetters(engine::TypeRegistry& types) {
    types.component<CameraBackgroundColorSetter>("CameraBackgroundColorSetter");
    // The field is declared in the base template, so its address is a pointer to a base member;
    // the cast makes it a member pointer of the registered class.
    types.component<GradientLightColorSetter>("GradientLightColorSetter")
        .field("backgroundGradientMaterial",
               static_cast<std::shared_ptr<const engine::Material> GradientLightColorSetter::*>(
                   &GradientLightColorSetter::backgroundGradientMaterial));
    types.component<GradientDarkColorSetter>("GradientDarkColorSetter")
        .field("backgroundGradientMaterial",
               static_cast<std::shared_ptr<const engine::Material> GradientDarkColorSetter::*>(
                   &GradientDarkColorSetter::backgroundGradientMaterial));
}

}  // namespace game
