/*
 * Gathers SDL events into the state of keys, mouse, touches and controllers, and answers questions
 * about named actions from it. handle() takes each event as it comes, the game then asks held(),
 * pressed(), released() or axis(), and endFrame() closes the frame. Lasting state (keys_, mouse_,
 * each controller's buttons and axes) lives until an event changes it, while the "down" arrays,
 * mouse movement and wheel cover one frame. endFrame() also notes in wasHeld_ which actions are
 * held, and the next frame's presses and releases are judged against that. The last device and
 * controller used decide inputType() and which controller rumbles.
 */
#include "engine/Input.h"

#include "engine/Log.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// A stick or trigger counts as a button, and as the player touching the controller, past this.
constexpr float kAxisPress = 0.5f;

// A negative index is refused before the cast, which would turn it into a huge unsigned number.
template <class A>
bool inRange(const A& array, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < array.size();
}

}  // namespace

Input::Input() = default;

Input::~Input() {
    closeControllers();
}

void Input::closeControllers() {
    for (Controller& c : controllers_) {
        // Controllers known only from their events have no handle to close.
        if (c.handle != nullptr) {
            SDL_GameControllerClose(c.handle);
        }
    }
    controllers_.clear();
    lastController_ = -1;
}

// Feeds one event into the state. Several events may arrive in a frame, so presses are set and
// movement is added up here, and endFrame() alone clears them.
void Input::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN: {
            const int code = static_cast<int>(event.key.keysym.scancode);
            // Auto-repeat is dropped, so a key held down counts as one press.
            if (event.key.repeat != 0 || !inRange(keys_, code)) {
                break;
            }
            keys_[static_cast<std::size_t>(code)] = true;
            // keys_ says the key is down now, keysDown_ that it went down in this frame. Key-up
            // clears only the first, so a quick tap is not lost.
            keysDown_[static_cast<std::size_t>(code)] = true;
            anyButtonPressed_ = true;
            lastDevice_ = DeviceKind::Keyboard;
            break;
        }
        case SDL_KEYUP: {
            const int code = static_cast<int>(event.key.keysym.scancode);
            if (inRange(keys_, code)) {
                keys_[static_cast<std::size_t>(code)] = false;
            }
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // SDL also reports touches as a mouse; those are touches here.
            if (event.button.which == SDL_TOUCH_MOUSEID || !inRange(mouse_, event.button.button)) {
                break;
            }
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            mouse_[event.button.button] = down;
            // Clicks set the position too, so it is right even if no motion event came before.
            mousePosition_ = {static_cast<float>(event.button.x), static_cast<float>(event.button.y)};
            if (down) {
                mouseDown_[event.button.button] = true;
                anyButtonPressed_ = true;
                lastDevice_ = DeviceKind::Mouse;
            }
            break;
        }
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) {
                break;
            }
            mousePosition_ = {static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)};
            // Added up over the frame: movements of 5 and -2 give 3.
            mouseDelta_ +=
                glm::vec2(static_cast<float>(event.motion.xrel), static_cast<float>(event.motion.yrel));
            // A motion event without movement does not make the mouse the device in use.
            if (event.motion.xrel != 0 || event.motion.yrel != 0) {
                lastDevice_ = DeviceKind::Mouse;
            }
            break;
        case SDL_MOUSEWHEEL:
            if (event.wheel.which == SDL_TOUCH_MOUSEID) {
                break;
            }
            wheel_ += event.wheel.preciseY;
            lastDevice_ = DeviceKind::Mouse;
            break;
        case SDL_FINGERDOWN:
            // SDL gives finger positions as fractions of the window, scaled here by the view size:
            // 0.5 across a width of 1280 is 640.
            touches_.push_back(Touch{static_cast<std::int64_t>(event.tfinger.fingerId), Touch::Phase::Began,
                                     glm::vec2(event.tfinger.x, event.tfinger.y) * viewSize_});
            touchBegan_ = true;
            lastDevice_ = DeviceKind::Touch;
            break;
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            for (Touch& t : touches_) {
                // Ended touches stay in the list until endFrame(), and a finger id may be used
                // again before that. Skipping them sends the event to the new touch.
                if (t.fingerId == static_cast<std::int64_t>(event.tfinger.fingerId) &&
                    t.phase != Touch::Phase::Ended) {
                    t.position = glm::vec2(event.tfinger.x, event.tfinger.y) * viewSize_;
                    if (event.type == SDL_FINGERUP) {
                        t.phase = Touch::Phase::Ended;
                    } else if (t.phase != Touch::Phase::Began) {
                        t.phase = Touch::Phase::Moved;
                    }
                    break;
                }
            }
            break;
        case SDL_CONTROLLERDEVICEADDED:
            // For this event SDL gives a device index, for the removal below an instance id; the
            // two are not interchangeable.
            addController(event.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            removeController(event.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            // Points into controllers_ and is good only until that list changes, so it is not kept
            // beyond the event.
            Controller* c = &controllerFor(event.cbutton.which);
            if (!inRange(c->buttons, event.cbutton.button)) {
                break;
            }
            const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
            c->buttons[event.cbutton.button] = down;
            if (down) {
                // Shared by all controllers: it tells that a button went down, not on which one.
                padDown_[event.cbutton.button] = true;
                anyButtonPressed_ = true;
                lastDevice_ = DeviceKind::Controller;
                lastController_ = c->instance;
            }
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            Controller* c = &controllerFor(event.caxis.which);
            if (!inRange(c->axes, event.caxis.axis)) {
                break;
            }
            // SDL's range is -32768 to 32767, so the lowest value would come out just under -1
            // without the clamp.
            const float value = std::clamp(static_cast<float>(event.caxis.value) / 32767.0f, -1.0f, 1.0f);
            c->axes[event.caxis.axis] = value;
            // Smaller values are stored but do not switch the device, so a drifting stick cannot
            // take over from the keyboard.
            if (std::abs(value) >= kAxisPress) {
                lastDevice_ = DeviceKind::Controller;
                lastController_ = c->instance;
            }
            break;
        }
        default:
            break;
    }
}

// Finds a controller by instance id or adds it. Adding may move the others, so references from
// earlier calls must not be used afterwards.
Input::Controller& Input::controllerFor(std::int32_t instance) {
    for (Controller& c : controllers_) {
        if (c.instance == instance) {
            return c;
        }
    }
    // A controller SDL did not announce (a virtual one): known from its first event.
    controllers_.push_back(Controller{instance, nullptr, {}, {}});
    return controllers_.back();
}

// Opens a controller and files it under its instance id, which, unlike the device index, stays the
// same while it is connected.
void Input::addController(int deviceIndex) {
    SDL_GameController* handle = SDL_GameControllerOpen(deviceIndex);
    if (handle == nullptr) {
        Log::warning("A game controller could not be opened: {}", SDL_GetError());
        return;
    }
    const std::int32_t instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(handle));
    for (Controller& c : controllers_) {
        if (c.instance == instance) {
            // Announced twice (at start and by the event): keep the first handle.
            if (c.handle == nullptr) {
                // The entry was made by controllerFor() from an early event; it keeps its state
                // and gains the handle it needs for rumble.
                c.handle = handle;
            } else {
                // SDL counts how often a device is opened, so this undoes only the second opening
                // and the first handle stays usable.
                SDL_GameControllerClose(handle);
            }
            return;
        }
    }
    controllers_.push_back(Controller{instance, handle, {}, {}});
    const char* name = SDL_GameControllerName(handle);
    Log::info("Game controller connected: {}", name != nullptr ? name : "unnamed");
}

void Input::removeController(std::int32_t instance) {
    const auto it = std::find_if(controllers_.begin(), controllers_.end(),
                                 [instance](const Controller& c) { return c.instance == instance; });
    if (it == controllers_.end()) {
        return;
    }
    // Its buttons let go: actions it held end with a release, and whatever else is held stays.
    if (it->handle != nullptr) {
        SDL_GameControllerClose(it->handle);
    }
    controllers_.erase(it);
    // Rumble then does nothing until another controller is used.
    if (lastController_ == instance) {
        lastController_ = -1;
    }
    Log::info("Game controller disconnected");
}

void Input::endFrame() {
    // The state the next frame is compared with. Called before the game has asked about the
    // current frame, this would hide its presses and releases.
    for (const ActionDefinition& action : map_.actions()) {
        wasHeld_[action.name] = heldNow(action);
    }
    keysDown_.fill(false);
    mouseDown_.fill(false);
    padDown_.fill(false);
    mouseDelta_ = glm::vec2(0.0f);
    wheel_ = 0.0f;
    anyButtonPressed_ = false;
    touchBegan_ = false;
    // An ended touch has been visible for the frame in which it ended. Those left count as still
    // until they move again.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == Touch::Phase::Ended; });
    for (Touch& t : touches_) {
        t.phase = Touch::Phase::Stationary;
    }
}

/* ACTIONS */

void Input::setActionMap(ActionMap map) {
    // Replaced first, because heldNow() looks axis actions up by name in map_.
    map_ = std::move(map);
    wasHeld_.clear();
    for (const ActionDefinition& action : map_.actions()) {
        // Starts from what is held at this moment, so a key already down when the map changes is
        // not taken for a new press.
        wasHeld_[action.name] = heldNow(action);
    }
}

// Null for an unknown name, with one warning per name, since queries are usually repeated every
// frame.
const ActionDefinition* Input::lookup(std::string_view name) const {
    const ActionDefinition* action = map_.find(name);
    if (action == nullptr && warned_.find(name) == warned_.end()) {
        warned_.emplace(std::string(name), true);
        Log::warning("Input action '{}' is not in the action map", name);
    }
    return action;
}

bool Input::controllerButtonHeld(int button) const {
    return std::any_of(controllers_.begin(), controllers_.end(), [button](const Controller& c) {
        return inRange(c.buttons, button) && c.buttons[static_cast<std::size_t>(button)];
    });
}

bool Input::controllerButtonPressed(int button) const {
    return inRange(padDown_, button) && padDown_[static_cast<std::size_t>(button)];
}

// The input as a number. An axis gives the strongest deflection over all controllers, times the
// input's sign, so a stick at -0.7 with sign -1 gives 0.7. Anything else gives the sign while held
// and 0 otherwise.
float Input::inputValue(const ActionInput& in) const {
    if (in.source == ActionInput::Source::ControllerAxis) {
        float strongest = 0.0f;
        for (const Controller& c : controllers_) {
            if (inRange(c.axes, in.code)) {
                const float v = c.axes[static_cast<std::size_t>(in.code)] * in.sign;
                strongest = std::abs(v) > std::abs(strongest) ? v : strongest;
            }
        }
        return strongest;
    }
    return inputHeld(in) ? in.sign : 0.0f;
}

bool Input::inputHeld(const ActionInput& in) const {
    switch (in.source) {
        case ActionInput::Source::Key:
            return keyHeld(in.code);
        case ActionInput::Source::MouseButton:
            return mouseButtonHeld(in.code);
        case ActionInput::Source::Touch:
            return std::any_of(touches_.begin(), touches_.end(),
                               [](const Touch& t) { return t.phase != Touch::Phase::Ended; });
        case ActionInput::Source::ControllerButton:
            return controllerButtonHeld(in.code);
        case ActionInput::Source::ControllerAxis:
            // Not an absolute value: with sign 1 a stick at -0.8 is not held, so the two
            // directions can be bound to different actions. inputValue() does not call back here
            // for an axis, so the two functions cannot loop.
            return inputValue(in) >= kAxisPress;
    }
    return false;
}

bool Input::inputPressed(const ActionInput& in) const {
    switch (in.source) {
        case ActionInput::Source::Key:
            return keyPressed(in.code);
        case ActionInput::Source::MouseButton:
            return inRange(mouseDown_, in.code) && mouseDown_[static_cast<std::size_t>(in.code)];
        case ActionInput::Source::Touch:
            return touchBegan_;
        case ActionInput::Source::ControllerButton:
            return controllerButtonPressed(in.code);
        case ActionInput::Source::ControllerAxis:
            // pressed() finds that crossing by comparing heldNow() with wasHeld_.
            return false;  // an axis is seen pressed by its crossing
    }
    return false;
}

bool Input::heldNow(const ActionDefinition& action) const {
    if (action.axis) {
        // An axis action counts as held in either direction, at -0.5 as well as at 0.5.
        return std::abs(axis(action.name)) >= kAxisPress;
    }
    return std::any_of(action.inputs.begin(), action.inputs.end(),
                       [this](const auto& in) { return inputHeld(in); });
}

// True if an input of the action went down since the last endFrame(), even if it is up again.
bool Input::pressedSince(const ActionDefinition& action) const {
    return std::any_of(action.inputs.begin(), action.inputs.end(),
                       [this](const auto& in) { return inputPressed(in); });
}

bool Input::held(std::string_view name) const {
    const ActionDefinition* action = lookup(name);
    return action != nullptr && heldNow(*action);
}

bool Input::pressed(std::string_view name) const {
    const ActionDefinition* action = lookup(name);
    if (action == nullptr) {
        return false;
    }
    const auto was = wasHeld_.find(name);
    // An action with no entry counts as not held before.
    const bool before = was != wasHeld_.end() && was->second;
    // A tap that went down and up between two frames still counts.
    return !before && (heldNow(*action) || pressedSince(*action));
}

bool Input::released(std::string_view name) const {
    const ActionDefinition* action = lookup(name);
    if (action == nullptr) {
        return false;
    }
    const auto was = wasHeld_.find(name);
    const bool before = was != wasHeld_.end() && was->second;
    const bool now = heldNow(*action);
    // The second case is a tap inside one frame, for which pressed() and released() are both true.
    // A key let go and held again before the query gives no release.
    return (before && !now) || (!before && !now && pressedSince(*action));
}

float Input::axis(std::string_view name) const {
    const ActionDefinition* action = lookup(name);
    if (action == nullptr) {
        return 0.0f;
    }
    float strongest = 0.0f;
    for (const ActionInput& in : action->inputs) {
        const float v = inputValue(in);
        // The larger deflection wins and the first listed keeps a tie: with keys of sign -1 and 1
        // both held, the one bound first decides. A stick at 0.3 loses to a held key.
        strongest = std::abs(v) > std::abs(strongest) ? v : strongest;
    }
    // Plain actions have no direction, so a negative sign on an input is dropped.
    return action->axis ? strongest : std::abs(strongest);
}

/* DEVICES */

bool Input::keyHeld(int scancode) const {
    return inRange(keys_, scancode) && keys_[static_cast<std::size_t>(scancode)];
}

bool Input::keyPressed(int scancode) const {
    return inRange(keysDown_, scancode) && keysDown_[static_cast<std::size_t>(scancode)];
}

bool Input::mouseButtonHeld(int button) const {
    return inRange(mouse_, button) && mouse_[static_cast<std::size_t>(button)];
}

// Touches do not count here, since handle() drops the mouse events SDL makes from them.
bool Input::anyMouseButtonPressed() const {
    return std::any_of(mouseDown_.begin(), mouseDown_.end(), [](bool b) { return b; });
}

InputType Input::inputType() const {
    switch (lastDevice_) {
        case DeviceKind::Keyboard:
            return InputType::Keyboard;
        case DeviceKind::Mouse:
            return InputType::Mouse;
        case DeviceKind::Touch:
            return InputType::Touch;
        case DeviceKind::Controller:
            return InputType::Controller;
        case DeviceKind::None:
            break;
    }
    // Until a device has been used, the answer is the starting type.
    return startType_;
}

/* CONTROLLERS */

void Input::setCursorVisible(bool visible) {
    cursorVisible_ = visible;
    // The wish is stored in any case, but SDL is told only once its video part is running.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    }
}

// Asks about the controller used last, not just any connected one. One without a handle cannot
// rumble.
bool Input::canRumble() const {
    for (const Controller& c : controllers_) {
        if (c.instance == lastController_) {
            return c.handle != nullptr && SDL_GameControllerHasRumble(c.handle) == SDL_TRUE;
        }
    }
    return false;
}

// Shakes the controller used last; false when there is none with a handle or SDL refuses.
bool Input::rumble(float low, float high, float seconds) {
    for (const Controller& c : controllers_) {
        if (c.instance == lastController_ && c.handle != nullptr) {
            const auto strength = [](float v) {
                // Scales 0..1 to SDL's 16-bit range, dropping the fraction: 0.5 gives 32767, and
                // anything above 1 gives 65535.
                return static_cast<Uint16>(std::clamp(v, 0.0f, 1.0f) * 65535.0f);
            };
            // A negative time becomes 0, since Uint32 cannot hold it; 0.25 s becomes 250 ms.
            const auto ms = static_cast<Uint32>(std::max(0.0f, seconds) * 1000.0f);
            return SDL_GameControllerRumble(c.handle, strength(low), strength(high), ms) == 0;
        }
    }
    return false;
}

}  // namespace engine
