#pragma once
// The devices of an Engine (Engine::input): keyboard, mouse, touches and SDL game controllers, read from
// SDL events, and the named actions of an ActionMap on top of them. The desktop driver hands every event
// to handle(); tests hand it made-up ones. What happened between two frames is what a frame sees: presses
// and releases count once, in the frame after they happened (Engine::frame calls endFrame at its end).
// Main thread only.
//
// Controllers come and go (hot-plug): one unplugged mid-run lets go of its buttons, and keyboard and
// mouse go on as before. rumble asks the last controller used; it answers false where none can.

#include "engine/ActionMap.h"

#include <glm/vec2.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

union SDL_Event;
struct _SDL_GameController;

namespace engine {

enum class InputType { Touch = 0, Mouse = 1, Keyboard = 2, Controller = 3 };

enum class DeviceKind { None, Keyboard, Mouse, Touch, Controller };

struct Touch {
    enum class Phase { Began, Moved, Stationary, Ended };
    std::int64_t fingerId = 0;
    Phase phase = Phase::Began;
    glm::vec2 position{0.0f};  // pixels of the view, from the top left
};

class Input {
public:
    Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;
    ~Input();  // closes the controllers still open

    void handle(const SDL_Event& event);
    // The frame is over: presses, releases, motion and ended touches are forgotten.
    void endFrame();

    /* ACTIONS */
    void setActionMap(ActionMap map);
    [[nodiscard]] const ActionMap& actionMap() const { return map_; }
    // Unknown names are false (and 0), with one warning per name.
    [[nodiscard]] bool pressed(std::string_view action) const;
    [[nodiscard]] bool held(std::string_view action) const;
    [[nodiscard]] bool released(std::string_view action) const;
    [[nodiscard]] float axis(std::string_view action) const;

    /* DEVICES */
    [[nodiscard]] bool keyHeld(int scancode) const;
    [[nodiscard]] bool keyPressed(int scancode) const;
    [[nodiscard]] glm::vec2 mousePosition() const { return mousePosition_; }
    [[nodiscard]] glm::vec2 mouseDelta() const { return mouseDelta_; }
    [[nodiscard]] float mouseWheel() const { return wheel_; }
    [[nodiscard]] bool mouseButtonHeld(int button) const;
    [[nodiscard]] bool anyMouseButtonPressed() const;
    // Any key, mouse button or controller button went down since the last frame.
    [[nodiscard]] bool anyButtonPressed() const { return anyButtonPressed_; }
    [[nodiscard]] const std::vector<Touch>& touches() const { return touches_; }
    // The device that was used last (a press, a motion, a touch); None before any.
    [[nodiscard]] DeviceKind lastDevice() const { return lastDevice_; }
    // The input type the last device stands for; start (and stay) at start until a device is used.
    [[nodiscard]] InputType inputType() const;
    void setStartInputType(InputType type) { startType_ = type; }
    // Touch positions come in as fractions of the view; this is its size in pixels.
    void setViewSize(glm::vec2 pixels) { viewSize_ = pixels; }

    /* CURSOR */
    // Shows or hides the system's mouse cursor over the window (remembered without a window).
    void setCursorVisible(bool visible);
    [[nodiscard]] bool cursorVisible() const { return cursorVisible_; }

    /* CONTROLLERS */
    [[nodiscard]] int controllerCount() const { return static_cast<int>(controllers_.size()); }
    // Lets go of every controller (before SDL's controller subsystem shuts down, which frees them).
    void closeControllers();
    [[nodiscard]] bool canRumble() const;
    // Motor strengths 0..1 for seconds, on the last controller used. False when there is none that can.
    bool rumble(float low, float high, float seconds);

private:
    struct Controller {
        std::int32_t instance = -1;
        _SDL_GameController* handle = nullptr;
        std::array<bool, 32> buttons{};
        std::array<float, 8> axes{};
    };
    struct ActionFrame {
        bool held = false;
    };

    [[nodiscard]] bool inputHeld(const ActionInput& in) const;
    [[nodiscard]] bool inputPressed(const ActionInput& in) const;
    [[nodiscard]] float inputValue(const ActionInput& in) const;
    [[nodiscard]] bool heldNow(const ActionDefinition& action) const;
    [[nodiscard]] bool pressedSince(const ActionDefinition& action) const;
    [[nodiscard]] const ActionDefinition* lookup(std::string_view action) const;
    [[nodiscard]] bool controllerButtonHeld(int button) const;
    [[nodiscard]] bool controllerButtonPressed(int button) const;
    Controller& controllerFor(std::int32_t instance);
    void addController(int deviceIndex);
    void removeController(std::int32_t instance);

    ActionMap map_;
    std::map<std::string, bool, std::less<>> wasHeld_;  // each action, as of the end of the last frame
    mutable std::map<std::string, bool, std::less<>> warned_;

    std::array<bool, 512> keys_{};
    std::array<bool, 512> keysDown_{};  // went down since the last frame
    std::array<bool, 8> mouse_{};
    std::array<bool, 8> mouseDown_{};
    std::array<bool, 32> padDown_{};  // a controller button went down since the last frame
    glm::vec2 mousePosition_{0.0f};
    glm::vec2 mouseDelta_{0.0f};
    float wheel_ = 0.0f;
    bool anyButtonPressed_ = false;
    bool touchBegan_ = false;
    std::vector<Touch> touches_;
    std::vector<Controller> controllers_;
    std::int32_t lastController_ = -1;
    DeviceKind lastDevice_ = DeviceKind::None;
    InputType startType_ = InputType::Keyboard;
    glm::vec2 viewSize_{1.0f};
    bool cursorVisible_ = true;
};

}  // namespace engine
