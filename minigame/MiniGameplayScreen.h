#pragma once
// MiniGameplayScreen: the mini-game's in-match screen; the device's back action is ignored while it is on
// top.

#include "ui/UIScreenBase.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class MiniGameplayScreen : public UIScreenTweened {
public:
    static void registerType(engine::TypeRegistry& types);

    void PerformBack() override {}
    virtual void OnResumeButtonPressed() {}
};

}  // namespace game
