#pragma once
// AnimatorOrientationChanger: tells the animation controller on its object whether the screen stands
// upright ("IsPortrait"), when enabled and whenever the orientation changes.

#include "core/ScreenOrientation.h"
#include "engine/Component.h"

namespace engine {
class Animator;
}

namespace game {

class AnimatorOrientationChanger : public engine::Component {
public:
    static int IS_PORTRAIT_HASH();

    void awake() override;
    void onEnable() override;
    void onDisable() override;

private:
    void apply(core::ScreenOrientation orientation);
    engine::Animator* animator_ = nullptr;
};

}  // namespace game
