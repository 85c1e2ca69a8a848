#pragma once
// InputController: the app's input-device service. It keeps the kind of device the player touched last
// (InputType), worked out every frame from the engine's input: a finger on the screen wins, then mouse
// motion, wheel or buttons, then any other button by the device that sent it. The mouse cursor shows only
// for mouse input; every change of kind is announced on OnInputTypeChanged (previous, current), which the
// screens follow. It also gives a controller a short buzz on request (the run's collision sparks).
//
// The first controller made is Instance and lives across scene loads; a later one stays idle.

#include "engine/Component.h"
#include "run/Event.h"
#include "run/GameState.h"
#include "run/InputType.h"

namespace engine {
class Input;
class TypeRegistry;
}  // namespace engine

namespace game {

class InputController : public engine::Component {
public:
    static constexpr float VIBRATION_LEVEL = 0.1f;
    static constexpr float VIBRATION_SECONDS = 0.08f;

    [[nodiscard]] static InputController* Instance() { return instance_; }
    // (previous, current); lives for the whole process.
    static inline Event<InputType, InputType> OnInputTypeChanged;

    [[nodiscard]] InputType inputType() const { return inputType_; }
    // The engine's input (named actions, devices); none before the controller's first frame.
    [[nodiscard]] engine::Input* InputMappingPlayer() const { return player_; }

    [[nodiscard]] static bool IsTouchOrMouse(InputType type) {
        return type == InputType::Touch || type == InputType::Mouse;
    }
    [[nodiscard]] static bool IsKeyboardOrController(InputType type) {
        return type == InputType::Keyboard || type == InputType::Controller;
    }

    // The starting kind from the platform: consoles and TV boxes play with a controller, desktops with
    // the keyboard, everything else by touch.
    virtual void InitializeInput();
    // This frame's kind; fires OnInputTypeChanged when it changed.
    virtual void UpdateCurrentInputType();
    [[nodiscard]] virtual InputType GetCurrentInputType() const;
    virtual void UpdateCursorVisibility();
    // A short buzz of the controller's motor on the side (left for Left, right otherwise); false unless
    // the player is on a controller that can vibrate.
    bool TryVibrateController(ScreenSide side);

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    static void registerType(engine::TypeRegistry& types);

protected:
    // The device seams (tests stand in for a rumbling controller).
    [[nodiscard]] virtual bool canVibrate() const;
    virtual void vibrate(float leftMotor, float rightMotor, float seconds);

private:
    [[nodiscard]] engine::Input& input() const;

    static inline InputController* instance_ = nullptr;
    InputType inputType_ = InputType::Touch;
    engine::Input* player_ = nullptr;
};

}  // namespace game
