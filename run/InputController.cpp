/*
 * The kind of input device in use is tracked here, and cursor visibility and controller vibration
 * follow from it. InitializeInput sets a starting type from the platform; after that, each update
 * of the registered instance examines the engine's input and replaces the type when another device
 * shows activity. Listeners hear of a change during updates, but not of the starting choice.
 */
#include "run/InputController.h"

#include "core/GCore.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/RuntimeInfo.h"
#include "engine/TypeRegistry.h"

#include <glm/vec2.hpp>

namespace game {

const char* inputTypeName(InputType type) {
    switch (type) {
        case InputType::Touch:
            return "Touch";
        case InputType::Mouse:
            return "Mouse";
        case InputType::Keyboard:
            return "Keyboard";
        case InputType::Controller:
            return "Controller";
    }
    return "Unknown";
}

namespace {

// A desktop program (the services layer's own notion of standalone leaves out this one).
bool isDesktopPlayer(engine::RuntimePlatform platform) {
    switch (platform) {
        case engine::RuntimePlatform::LinuxPlayer:
        case engine::RuntimePlatform::LinuxEditor:
        case engine::RuntimePlatform::MacPlayer:
        case engine::RuntimePlatform::MacEditor:
        case engine::RuntimePlatform::WindowsPlayer:
        case engine::RuntimePlatform::WindowsEditor:
            return true;
        default:
            return false;
    }
}

}  // namespace

void InputController::registerType(engine::TypeRegistry& types) {
    types.component<InputController>("InputController");
}

void InputController::awake() {
    // The first instance stays registered and survives scene loads. A later one is not destroyed
    // here, but its update does nothing because it is not the registered instance.
    if (instance_ == nullptr) {
        instance_ = this;
        engine::GameObject::dontDestroyOnLoad(gameObject());
    }
}

void InputController::onDestroy() {
    if (instance_ == this) {
        instance_ = nullptr;
    }
}

void InputController::start() {
    player_ = &input();
}

void InputController::update() {
    if (instance_ == this) {
        UpdateCurrentInputType();
    }
}

engine::Input& InputController::input() const {
    return gameObject().engine().input();
}

void InputController::InitializeInput() {
    const core::GCore& platform = core::GCore::get();
    // Console and TV are tested first, so a platform that also matches a later test still starts
    // with the controller. Touch is what remains when no test matches.
    if (platform.isPlatformConsole() || platform.isPlatformTV()) {
        inputType_ = InputType::Controller;
    } else if (platform.isPlatformFacebook() || platform.isPlatformStandalone() || platform.isPlatformWeb() ||
               isDesktopPlayer(engine::RuntimeInfo::current().platform)) {
        inputType_ = InputType::Keyboard;
    } else {
        inputType_ = InputType::Touch;
    }
    UpdateCursorVisibility();
}

InputType InputController::GetCurrentInputType() const {
    const engine::Input& in = input();
    // The order sets the priority: touch, then mouse, then buttons. Touches come first because
    // platforms can report a finger as mouse movement too.
    if (!in.touches().empty()) {
        return InputType::Touch;
    }
    const glm::vec2 motion = in.mouseDelta();
    // There is no dead zone, so the smallest mouse movement is enough to switch to the mouse.
    if (motion.x != 0.0f || motion.y != 0.0f || in.mouseWheel() != 0.0f || in.anyMouseButtonPressed()) {
        return InputType::Mouse;
    }
    if (in.anyButtonPressed()) {
        switch (in.lastDevice()) {
            case engine::DeviceKind::Keyboard:
                return InputType::Keyboard;
            case engine::DeviceKind::Controller:
                return InputType::Controller;
            default:
                // A button from a device of another kind keeps the current type, just as a frame
                // without input does.
                return inputType_;
        }
    }
    return inputType_;
}

void InputController::UpdateCurrentInputType() {
    const InputType previous = inputType_;
    inputType_ = GetCurrentInputType();
    if (inputType_ != previous) {
        // The new type and the cursor are both in place before the event fires, so a listener that
        // queries this controller sees the new state.
        UpdateCursorVisibility();
        OnInputTypeChanged.fire(previous, inputType_);
    }
}

void InputController::UpdateCursorVisibility() {
    // A desktop start selects the keyboard, so the cursor stays hidden until the mouse is used.
    input().setCursorVisible(inputType_ == InputType::Mouse);
}

bool InputController::canVibrate() const {
    const engine::Input& in = input();
    // The last device is checked as well as the rumble support, since a connected controller may
    // not be the one in the player's hands.
    return in.lastDevice() == engine::DeviceKind::Controller && in.canRumble();
}

void InputController::vibrate(float leftMotor, float rightMotor, float seconds) {
    input().rumble(leftMotor, rightMotor, seconds);
}

bool InputController::TryVibrateController(ScreenSide side) {
    // Both tests are needed: the tracked type keeps its value between inputs, while the last
    // device is asked from the engine now. On failure no motor is started.
    if (inputType_ != InputType::Controller || !canVibrate()) {
        return false;
    }
    // The left side drives the left motor alone, and any other value drives the right one.
    if (side == ScreenSide::Left) {
        vibrate(VIBRATION_LEVEL, 0.0f, VIBRATION_SECONDS);
    } else {
        vibrate(0.0f, VIBRATION_LEVEL, VIBRATION_SECONDS);
    }
    return true;
}

}  // namespace game
