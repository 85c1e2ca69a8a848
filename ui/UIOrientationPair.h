#pragma once
// UIOrientationPair: an element of a screen and its twin for the other screen orientation (many screens
// have a portrait and a landscape layout with a twin of each button).
#include "engine/ObjectRef.h"
#include "engine/Screen.h"

namespace engine {
class TypeRegistry;
}

namespace game {

struct UIOrientationPair {
    static void registerType(engine::TypeRegistry& types);

    engine::ObjectRef portraitObject;
    engine::ObjectRef landscapeObject;

    [[nodiscard]] engine::GameObject* PortraitObject() const { return portraitObject.get(); }
    [[nodiscard]] engine::GameObject* LandscapeObject() const { return landscapeObject.get(); }
    // The twin of the current orientation (Landscape: wider than high), and the other one.
    [[nodiscard]] engine::GameObject* SameOrientationObject() const;
    [[nodiscard]] engine::GameObject* DifferentOrientationObject() const;
    [[nodiscard]] static bool isLandscape();
};

}  // namespace game
