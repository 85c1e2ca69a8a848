/*
 * Decides whether a dash is asked for in the current frame, from button, touch and handed-in tap.
 * DashInput checks the forced switch, then the gate of game state, switch and pause, and only then
 * reads the devices. The switches and the tap are static, so the queries work without an instance;
 * the component itself just listens for state changes. Nothing is consumed by a read, so repeated
 * calls within a frame see the same tap.
 */
#include "run/PlayerInput.h"

#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/TypeRegistry.h"
#include "run/EventsController.h"
#include "run/GameController.h"
#include "run/InputController.h"

#include <cstdint>

namespace game {

namespace {

// The frame a tap was handed in for; -1 for none.
std::int64_t tappedFrame = -1;

// Without a current event system nothing counts as covered by the interface.
bool overUserInterface(std::int64_t pointerId) {
    const engine::EventSystem* events = engine::EventSystem::current();
    return events != nullptr && events->isPointerOverGameObject(pointerId);
}

}  // namespace

void PlayerInput::registerType(engine::TypeRegistry& types) {
    types.component<PlayerInput>("PlayerInput");
}

// The destroyed duplicate never becomes instance_, which is why onEnable and onDestroy compare
// against it: a duplicate neither subscribes nor clears the registration of the first.
void PlayerInput::awake() {
    if (instance_ != nullptr && instance_ != this) {
        engine::GameObject::destroy(gameObject());
        return;
    }
    instance_ = this;
}

void PlayerInput::onDestroy() {
    if (instance_ == this) {
        instance_ = nullptr;
    }
}

void PlayerInput::onEnable() {
    if (instance_ == this) {
        EventsController::OnGameStateUpdated.add(this, &PlayerInput::onGameStateUpdated);
    }
}

void PlayerInput::onDisable() {
    EventsController::OnGameStateUpdated.remove(this, &PlayerInput::onGameStateUpdated);
}

void PlayerInput::onGameStateUpdated(GameState, GameState next) {
    if (next == GameState::Initialization) {
        IsDashInputEnabled = true;
    }
}

bool PlayerInput::isDashInputEnabledNow() {
    const GameController* run = GameController::Instance();
    return IsDashInputEnabled && (run == nullptr || run->gameState() == GameState::Gameplay);
}

bool PlayerInput::DashInput() {
    // Comes before the state and pause checks, so a forced dash input passes both.
    if (IsDashInputForcedEnabled) {
        return true;
    }
    const GameController* run = GameController::Instance();
    if (!isDashInputEnabledNow() || (run != nullptr && run->isGamePaused())) {
        return false;
    }
    return buttonDash() || touchDash();
}

bool PlayerInput::buttonDash() {
    engine::Engine* engine = engine::Engine::tryCurrent();
    if (engine == nullptr || !engine->input().pressed("Jump")) {
        return false;
    }
    // A click on the HUD belongs to the button under it; keys and controller buttons always dash.
    const InputController* devices = InputController::Instance();
    // The input controller's type has priority; the engine's last used device stands in when there
    // is no controller.
    const bool mouse = devices != nullptr ? devices->inputType() == InputType::Mouse
                                          : engine->input().lastDevice() == engine::DeviceKind::Mouse;
    return !(mouse && overUserInterface(engine::EventSystem::MOUSE_POINTER_ID));
}

bool PlayerInput::touchDash() {
    const std::int64_t frame = engine::Time::frameCount();
    // tap() stores at most the current frame plus one, so a larger value must stem from an earlier
    // count. With 501 stored and the count now at 3, 501 > 4 clears it; otherwise the old tap
    // would fire once the new count got to 501.
    if (tappedFrame > frame + 1) {
        tappedFrame = -1;  // handed in before the frame count started again (another engine)
    }
    if (tappedFrame == frame) {
        return true;
    }
    engine::Engine* engine = engine::Engine::tryCurrent();
    if (engine == nullptr) {
        return false;
    }
    for (const engine::Touch& touch : engine->input().touches()) {
        if (touch.phase == engine::Touch::Phase::Began) {
            // The first touch that began decides alone: if it landed on the interface, later
            // fingers in the same frame are not looked at.
            return !overUserInterface(touch.fingerId);
        }
    }
    return false;
}

void PlayerInput::clearTap() {
    tappedFrame = -1;
}

void PlayerInput::tap() {
    // Called in frame 100 this answers in frame 101 and no other. The tap still has to pass the
    // gate in DashInput, so one that meets a pause is lost and not kept for later.
    tappedFrame = engine::Time::frameCount() + 1;
}

}  // namespace game
