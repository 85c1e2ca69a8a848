#pragma once
// PlayerNav: the touch area of the mini-game's screen that drags the ship. A press anywhere on it takes
// the ship along, keeping the distance the ship had from the finger (or the mouse) when it went down,
// until the press ends. It is a control of the screen so that the buttons above it keep their presses;
// keyboard and controller navigation never stop on it.

#include "engine/ObjectRef.h"
#include "engine/Selectable.h"

namespace engine {
class TypeRegistry;
}

namespace skarnet {

class PlayerController;

class PlayerNav : public engine::Selectable {
public:
    static void registerType(engine::TypeRegistry& types);

    PlayerNav() { navigation = NavigationMode::None; }

    engine::ComponentRef<PlayerController> player;
    bool hasMouseInput = false;

    void start() override;
    void onPointerDown() override;
    void onPointerUp() override;
    void onDisable() override;
    void update() override;

protected:
    // An invisible area: no state tint on its image.
    void doStateTransition(engine::SelectionState, bool) override {}
};

}  // namespace skarnet
