/*
 * Turns a press on a screen area into a drag of the ship. The press has the ship record its offset
 * to the pointer, and update then sends the pointer's position on while hasMouseInput is set.
 */
#include "minigame/PlayerNav.h"

#include "engine/CanvasImage.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/TypeRegistry.h"
#include "minigame/PlayerController.h"

namespace skarnet {

namespace {

glm::vec2 pointerPosition() {
    const engine::Input& in = engine::Engine::current().input();
    return in.touches().empty() ? in.mousePosition() : in.touches().front().position;
}

}  // namespace

void PlayerNav::registerType(engine::TypeRegistry& types) {
    types.component<PlayerNav>("PlayerNav").field("player", &PlayerNav::player);
}

void PlayerNav::start() {
    // The screens are templates of their own: without a ship named in the content, the scene's ship.
    if (player.get() == nullptr) {
        player.component =
            engine::WeakComponent<PlayerController>(engine::GameObject::findObjectOfType<PlayerController>());
    }
}

void PlayerNav::onPointerDown() {
    hasMouseInput = true;
    if (PlayerController* ship = player.get()) {
        ship->BeginDrag(pointerPosition());
    }
}

void PlayerNav::onPointerUp() {
    hasMouseInput = false;
}

// The flag is cleared here too, so a press held while the area is disabled does not go on dragging
// the ship once it is enabled again.
void PlayerNav::onDisable() {
    hasMouseInput = false;
    Selectable::onDisable();
}

void PlayerNav::update() {
    if (!hasMouseInput) {
        return;
    }
    PlayerController* ship = player.get();
    // An inactive ship is left in place, but the press still counts: following resumes if the ship
    // becomes active before release.
    if (ship != nullptr && ship->gameObject().activeInHierarchy()) {
        ship->FollowDrag(pointerPosition());
    }
}

}  // namespace skarnet
