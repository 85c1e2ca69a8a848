/*
 * Feeds made-up SDL events into whole engine frames and checks what an object's update then reads
 * of a named action; a separate table checks the messages for bad action maps. The fixture loads
 * the map from the content folder and creates a probe object whose update records the action's
 * state. frame() installs a hook that hands the events to the input, steps the driver once and
 * returns that record. Keys, buttons and sticks keep their state from one frame to the next within
 * a test, so the order of the calls matters.
 */
#include "Probe.h"

#include "engine/ActionMap.h"
#include "engine/Input.h"

#include <SDL.h>

#include <string>
#include <vector>

namespace {

using engine::ActionMap;
using engine::ActionMapError;
using engine::GameObject;
using engine::InputType;

// Just the scancode is filled in and the key code stays zero, so a binding has to be matched by
// scancode. A name SDL does not know gives the unknown scancode.
SDL_Event key(const char* name, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = SDL_GetScancodeFromName(name);
    return e;
}

SDL_Event mouseButton(int button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = static_cast<Uint8>(button);
    return e;
}

SDL_Event mouseMove(int dx) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = dx;
    return e;
}

// The controller helpers share the default id 3, so unplug() without an argument removes the same
// controller that pad() and stick() spoke for.
SDL_Event pad(SDL_GameControllerButton button, bool down, SDL_JoystickID which = 3) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = which;
    e.cbutton.button = static_cast<Uint8>(button);
    return e;
}

// SDL axis values run from -32768 to 32767, with 0 at rest.
SDL_Event stick(SDL_GameControllerAxis axis, Sint16 value, SDL_JoystickID which = 3) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = which;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = value;
    return e;
}

SDL_Event unplug(SDL_JoystickID which = 3) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERDEVICEREMOVED;
    e.cdevice.which = which;
    return e;
}

// Finger positions are fractions of the window, not pixels. Down and up use the same finger id, so
// the second ends the touch the first began.
SDL_Event finger(bool down) {
    SDL_Event e{};
    e.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
    e.tfinger.fingerId = 1;
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.25f;
    return e;
}

// What one frame's update saw of an action.
struct Seen {
    // pressed and released tell of changes within the frame, held of the state at the update. A
    // press and release inside one frame therefore gives true, false, true.
    bool pressed = false;
    bool held = false;
    bool released = false;
    InputType type = InputType::Keyboard;
    // Comparing whole records also compares the input type, so a check on the buttons fails as
    // well when the wrong device is reported.
    friend bool operator==(const Seen&, const Seen&) = default;
};

class InputTest : public enginetest::EngineFixture {
public:
    InputTest() {
        engine.input().setActionMap(ActionMap::load(QUORVEL_CONTENT_DIR "/input/ActionMap.json"));
        // The state is read inside an update because that is where game code sees it. The callback
        // looks up the action member afresh each time, so frame() can switch to another name.
        probe(GameObject::create("reader"), "reader").onUpdate = [this](enginetest::Probe&) {
            const engine::Input& in = engine.input();
            seen = Seen{in.pressed(action), in.held(action), in.released(action), in.inputType()};
            axisSeen = in.axis(action);
        };
        journal.take();
    }

    // One frame with these events from the OS; what the update saw of the action.
    Seen frame(std::vector<SDL_Event> events, const char* name = "Jump") {
        // The name must be set before the step, since the probe reads it during the update. It
        // chooses what is looked at, not which events take effect.
        action = name;
        // The hook keeps its own copy of the events and stays installed until the next call
        // replaces it, so frame({}) is a frame without new input.
        engine.setEventHook([this, events] {
            for (const SDL_Event& e : events) {
                engine.input().handle(e);
            }
        });
        driver.step();
        return seen;
    }

    std::string action = "Jump";
    Seen seen;
    float axisSeen = 0.0f;
};

constexpr auto K = InputType::Keyboard;
constexpr auto M = InputType::Mouse;
constexpr auto C = InputType::Controller;
constexpr auto T = InputType::Touch;

TEST_F(InputTest, JumpFromEveryDeviceWithTheInputTypeFollowingTheLastOne) {
    EXPECT_EQ(frame({key("Space", true)}), (Seen{true, true, false, K}));
    EXPECT_EQ(frame({}), (Seen{false, true, false, K}));
    // A second key of the same action while the first is held is no new press.
    EXPECT_EQ(frame({key("Return", true)}), (Seen{false, true, false, K}));
    // The action is released once neither of its keys is down; letting go of one alone would leave
    // it held.
    EXPECT_EQ(frame({key("Space", false), key("Return", false)}), (Seen{false, false, true, K}));
    // Both edges survive when a click begins and ends between two updates, so a quick tap is not
    // lost.
    EXPECT_EQ(frame({mouseButton(SDL_BUTTON_LEFT, true), mouseButton(SDL_BUTTON_LEFT, false)}),
              (Seen{true, false, true, M}));
    EXPECT_EQ(frame({pad(SDL_CONTROLLER_BUTTON_A, true)}), (Seen{true, true, false, C}));
    // The mouse moving makes it the last device; the controller's button is still held.
    EXPECT_EQ(frame({mouseMove(4)}), (Seen{false, true, false, M}));
    // Letting a button go does not make the controller the last device: the type stays with the
    // mouse that moved before.
    EXPECT_EQ(frame({pad(SDL_CONTROLLER_BUTTON_A, false)}), (Seen{false, false, true, M}));
    // A finger is a touch, and the shipped map leaves touches to the game's own dash test.
    EXPECT_EQ(frame({finger(true)}), (Seen{false, false, false, T}));
    // The touch is recorded even though no action answers to it.
    EXPECT_EQ(engine.input().touches().size(), 1u);
    frame({finger(false)});
    // One more frame passes after the finger lifts before the list has to be empty.
    frame({});
    EXPECT_TRUE(engine.input().touches().empty());
    EXPECT_EQ(frame({key("Keypad Enter", true)}), (Seen{true, true, false, K}));
}

TEST_F(InputTest, DesktopDefaultsForBackAndNavigation) {
    // The key goes up in the same frame, so the action is free again and Backspace can count as a
    // new press.
    EXPECT_TRUE(frame({key("Escape", true), key("Escape", false)}, "UICancel").pressed);
    EXPECT_TRUE(frame({key("Backspace", true)}, "UICancel").pressed);
    // Backspace is still down from the frame before, so the button adds no new press and only held
    // can be checked.
    EXPECT_TRUE(frame({pad(SDL_CONTROLLER_BUTTON_B, true)}, "UICancel").held);
    EXPECT_TRUE(frame({key("Return", true)}, "UISubmit").pressed);
    EXPECT_TRUE(frame({key("Up", true)}, "UIUp").pressed);
    EXPECT_TRUE(frame({pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true)}, "UIDown").pressed);
    EXPECT_TRUE(frame({pad(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true)}, "UILeft").pressed);
    // A stick pushed past half way presses once, however long it stays there.
    EXPECT_TRUE(frame({stick(SDL_CONTROLLER_AXIS_LEFTX, 30000)}, "UIRight").pressed);
    EXPECT_EQ(frame({stick(SDL_CONTROLLER_AXIS_LEFTX, 31000)}, "UIRight"), (Seen{false, true, false, C}));
    // 1000 out of 32767 is about 0.03, well below half way, so the stick counts as let go.
    EXPECT_TRUE(frame({stick(SDL_CONTROLLER_AXIS_LEFTX, 1000)}, "UIRight").released);
}

TEST_F(InputTest, AxisActionsTakeTheStrongestInput) {
    const auto axis = [this](std::vector<SDL_Event> events, const char* name = "UIHorizontal") {
        frame(std::move(events), name);
        return axisSeen;
    };
    EXPECT_FLOAT_EQ(axis({key("Right", true)}), 1.0f);
    // The stick stands at about -0.5 and the key at 1.0, and the larger magnitude wins; the two
    // are not added.
    EXPECT_FLOAT_EQ(axis({stick(SDL_CONTROLLER_AXIS_LEFTX, -16384)}), 1.0f) << "the key is stronger";
    // The stick sent nothing in this frame. Its last value was kept, and shows once the key is up.
    EXPECT_NEAR(axis({key("Right", false)}), -0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(axis({key("Left", true), stick(SDL_CONTROLLER_AXIS_LEFTX, 0)}), -1.0f);
    // SDL's stick y points down; the map turns it round, so up is positive.
    EXPECT_FLOAT_EQ(axis({stick(SDL_CONTROLLER_AXIS_LEFTY, -32767)}, "UIVertical"), 1.0f);
    // Asking a button action for its axis gives zero rather than an error.
    EXPECT_FLOAT_EQ(axis({}, "Jump"), 0.0f);
}

TEST_F(InputTest, AnUnpluggedControllerLetsGoAndTheKeyboardGoesOn) {
    EXPECT_TRUE(frame({pad(SDL_CONTROLLER_BUTTON_A, true)}).held);
    // No event announced the controller; the button press alone was enough for it to be counted.
    EXPECT_EQ(engine.input().controllerCount(), 1);
    // No button-up event is sent. The removal itself must release what the controller held, or the
    // action would stay down for good.
    EXPECT_EQ(frame({unplug()}), (Seen{false, false, true, C}));
    EXPECT_EQ(engine.input().controllerCount(), 0);
    EXPECT_FALSE(engine.input().rumble(0.1f, 0.0f, 0.08f)) << "nothing left to rumble";
    EXPECT_EQ(frame({key("Space", true)}), (Seen{true, true, false, K}));
    // A controller that never was, unplugged, changes nothing.
    EXPECT_EQ(frame({unplug(42)}), (Seen{false, true, false, K}));
}

TEST(ActionMapTest, BadMapsNameTheFileAndThePath) {
    struct Case {
        const char* json;
        const char* message;
    };
    // Paths count list entries from 0, so the misspelt second key is /keys/1. A message here may
    // be just a part of the full text, as the search below accepts a match at any position.
    const std::vector<Case> cases{
        {"{", "map.json: parse error at line 1, column 2"},
        {"[]", "map.json: expected an object with \"actions\", found a list"},
        // A number out of range is a fault of the file like any other, not an escaping exception.
        {R"({"actions": {"Jump": {"keys": ["Space"], "touch": 1E400}}})",
         "map.json: number overflow (at byte 54"},
        {R"({"actions": {"Jump": {"keys": ["Space"], "touch": 1}}})",
         "map.json: /actions/Jump/touch: expected true or false, found a number"},
        {R"({"actions": {"Jump": {"keys": ["Space", "Spcae"]}}})",
         "map.json: /actions/Jump/keys/1: unknown key name 'Spcae'"},
        {R"({"actions": {"Jump": {"mouseButtons": ["Thumb"]}}})",
         "/actions/Jump/mouseButtons/0: unknown mouse button"},
        {R"({"actions": {"Jump": {"controllerButtons": ["z"]}}})",
         "/actions/Jump/controllerButtons/0: unknown controller button 'z'"},
        {R"({"actions": {"X": {"axis": true, "controllerAxes": ["-sideways"]}}})",
         "/actions/X/controllerAxes/0: unknown controller axis"},
        {R"({"actions": {"Jump": {"keys": "Space"}}})", "/actions/Jump/keys: expected a list of names"},
        {R"({"actions": {"Jump": {"key": ["Space"]}}})", "/actions/Jump/key: unknown field"},
        {R"({"actions": {"Jump": {}}})", "/actions/Jump: the action has no inputs"},
        {R"({"actions": {"X": {"axis": true, "keys": ["Left"]}}})",
         "/actions/X/keys: an axis action takes these"},
        {R"({"actions": {"Jump": {"positive": {"keys": ["Up"]}}}})",
         "/actions/Jump/positive: only an axis action"},
        {R"({"action": {}})", "map.json: /action: unknown field"},
    };
    for (const Case& c : cases) {
        try {
            (void)ActionMap::parse(c.json, "map.json");
            // ADD_FAILURE lets the remaining rows run. An exception of another type is not caught
            // here and fails the test.
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const ActionMapError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
