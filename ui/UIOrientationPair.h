#pragma once
// UIOrientationPair: an element of a screen and its twin for the other screen orientation (many screens
// have a portrait and a landscape layout with a twin of each button).
#include "engine/WeakHandle.h"

#include <string>
#include "engine/Screen.h"

namespace engine {
class Transform;
class TypeRegistry;
}  // namespace engine

namespace game {

struct UIOrientationPair {
    static void registerType(engine::TypeRegistry& types);

    // Content names the twins by their path under the screen's root; the screen finds them at creation.
    std::string portraitPath;
    std::string landscapePath;
    engine::WeakObject portraitObject;
    engine::WeakObject landscapeObject;

    [[nodiscard]] engine::GameObject* PortraitObject() const { return portraitObject.get(); }
    void SetPortraitObject(engine::GameObject* object) { portraitObject = engine::WeakObject(object); }
    [[nodiscard]] engine::GameObject* LandscapeObject() const { return landscapeObject.get(); }
    void SetLandscapeObject(engine::GameObject* object) { landscapeObject = engine::WeakObject(object); }
    // Finds the named twins under root.
    void resolve(const engine::Transform& root);
    // The twin of the current orientation (Landscape: wider than high), and the other one.
    [[nodiscard]] engine::GameObject* SameOrientationObject() const;
    [[nodiscard]] engine::GameObject* DifferentOrientationObject() const;
    [[nodiscard]] static bool isLandscape();
};

}  // namespace game
