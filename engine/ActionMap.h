#pragma once
// The record that maps named input actions to device inputs, read from JSON (content/input/):
//
//   { "actions": {
//       "Jump":     { "keys": ["Space", "Return"], "mouseButtons": ["Left"], "controllerButtons": ["a"] },
//       "UILeft":   { "keys": ["Left"], "controllerButtons": ["dpleft"], "controllerAxes": ["-leftx"] },
//       "UIHorizontal": { "axis": true,
//                         "positive": { "keys": ["Right"], "controllerButtons": ["dpright"] },
//                         "negative": { "keys": ["Left"],  "controllerButtons": ["dpleft"] },
//                         "controllerAxes": ["leftx"] } } }
//
// Keys are SDL scancode names ("Space", "Return", "Escape", "Backspace", "Left", "A"), mouse buttons
// "Left", "Middle", "Right", "X1", "X2", controller buttons and axes SDL game-controller names ("a", "b",
// "back", "start", "dpup", "leftshoulder"; "leftx", "lefty", "righttrigger"); a "-" before an axis turns
// it round (SDL's y axes point down). "touch": true makes a finger on the screen count. A button action
// counts an axis as down past half way; an axis action ("axis": true) is the strongest of its inputs,
// from -1 to 1.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A map that does not parse; the message names the file and the JSON path ("actions.json: /actions/Jump/
// keys/1: unknown key name 'Spcae'").
class ActionMapError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ActionInput {
    enum class Source : std::uint8_t { Key, MouseButton, Touch, ControllerButton, ControllerAxis };
    Source source = Source::Key;
    int code = 0;       // SDL scancode, mouse button, SDL_GameControllerButton or SDL_GameControllerAxis
    float sign = 1.0f;  // an axis action: which way this input pushes; an axis input: turned round at -1
};

struct ActionDefinition {
    std::string name;
    bool axis = false;
    std::vector<ActionInput> inputs;
};

class ActionMap {
public:
    ActionMap() = default;
    // Throws ActionMapError naming file and the path inside it.
    [[nodiscard]] static ActionMap parse(std::string_view json, std::string_view file);
    [[nodiscard]] static ActionMap load(const std::string& path);
    // A map of actions read already.
    [[nodiscard]] static ActionMap of(std::vector<ActionDefinition> actions);

    [[nodiscard]] const ActionDefinition* find(std::string_view name) const;
    [[nodiscard]] const std::vector<ActionDefinition>& actions() const { return actions_; }

private:
    std::vector<ActionDefinition> actions_;
};

}  // namespace engine
