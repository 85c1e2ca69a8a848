#pragma once
// ObjectOrientationRotator: turns its object for portrait or landscape screens (by default a quarter
// turn about the view axis in landscape), when enabled and whenever the orientation changes.

#include "core/ScreenOrientation.h"
#include "engine/Component.h"

#include <glm/vec3.hpp>

namespace game {

class ObjectOrientationRotator : public engine::Component {
public:
    glm::vec3 portraitLocalRotation{0.0f, 0.0f, 0.0f};
    glm::vec3 landscapeLocalRotation{0.0f, 0.0f, 90.0f};

    void onEnable() override;
    void onDisable() override;

private:
    void apply(core::ScreenOrientation orientation);
};

}  // namespace game
