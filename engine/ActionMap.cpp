#include "engine/ActionMap.h"

#include "engine/Files.h"

#include <SDL.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace engine {

namespace {

using nlohmann::json;

struct Reader {
    std::string_view file;

    [[noreturn]] void fail(const std::string& path, const std::string& what) const {
        throw ActionMapError(fmt::format("{}: {}: {}", file, path.empty() ? "/" : path, what));
    }

    const json& list(const json& value, const std::string& path) const {
        if (!value.is_array()) {
            fail(path, "expected a list of names");
        }
        return value;
    }

    std::string name(const json& value, const std::string& path) const {
        if (!value.is_string()) {
            fail(path, "expected a name");
        }
        return value.get<std::string>();
    }

    int key(const json& value, const std::string& path) const {
        const std::string n = name(value, path);
        const SDL_Scancode code = SDL_GetScancodeFromName(n.c_str());
        if (code == SDL_SCANCODE_UNKNOWN) {
            fail(path, fmt::format("unknown key name '{}'", n));
        }
        return static_cast<int>(code);
    }

    int mouseButton(const json& value, const std::string& path) const {
        static constexpr std::pair<std::string_view, int> kButtons[] = {{"Left", SDL_BUTTON_LEFT},
                                                                        {"Middle", SDL_BUTTON_MIDDLE},
                                                                        {"Right", SDL_BUTTON_RIGHT},
                                                                        {"X1", SDL_BUTTON_X1},
                                                                        {"X2", SDL_BUTTON_X2}};
        const std::string n = name(value, path);
        for (const auto& [label, code] : kButtons) {
            if (n == label) {
                return code;
            }
        }
        fail(path, fmt::format("unknown mouse button '{}'", n));
    }

    int controllerButton(const json& value, const std::string& path) const {
        const std::string n = name(value, path);
        const SDL_GameControllerButton code = SDL_GameControllerGetButtonFromString(n.c_str());
        if (code == SDL_CONTROLLER_BUTTON_INVALID) {
            fail(path, fmt::format("unknown controller button '{}'", n));
        }
        return static_cast<int>(code);
    }

    ActionInput controllerAxis(const json& value, const std::string& path) const {
        std::string n = name(value, path);
        float sign = 1.0f;
        if (!n.empty() && n.front() == '-') {
            sign = -1.0f;
            n.erase(0, 1);
        }
        const SDL_GameControllerAxis code = SDL_GameControllerGetAxisFromString(n.c_str());
        if (code == SDL_CONTROLLER_AXIS_INVALID) {
            fail(path, fmt::format("unknown controller axis '{}'", n));
        }
        return ActionInput{ActionInput::Source::ControllerAxis, static_cast<int>(code), sign};
    }

    // The inputs of one side of an action (or of a button action): keys, mouse buttons, controller
    // buttons, touch; axes only where allowed.
    void inputs(const json& block, const std::string& path, float sign, bool axesAllowed,
                std::vector<ActionInput>& out) const {
        if (!block.is_object()) {
            fail(path, "expected an object");
        }
        for (const auto& [field, value] : block.items()) {
            const std::string at = path + "/" + field;
            if (field == "keys") {
                const json& names = list(value, at);
                for (std::size_t i = 0; i < names.size(); ++i) {
                    out.push_back(
                        {ActionInput::Source::Key, key(names[i], at + "/" + std::to_string(i)), sign});
                }
            } else if (field == "mouseButtons") {
                const json& names = list(value, at);
                for (std::size_t i = 0; i < names.size(); ++i) {
                    out.push_back({ActionInput::Source::MouseButton,
                                   mouseButton(names[i], at + "/" + std::to_string(i)), sign});
                }
            } else if (field == "controllerButtons") {
                const json& names = list(value, at);
                for (std::size_t i = 0; i < names.size(); ++i) {
                    out.push_back({ActionInput::Source::ControllerButton,
                                   controllerButton(names[i], at + "/" + std::to_string(i)), sign});
                }
            } else if (field == "controllerAxes" && axesAllowed) {
                const json& names = list(value, at);
                for (std::size_t i = 0; i < names.size(); ++i) {
                    out.push_back(controllerAxis(names[i], at + "/" + std::to_string(i)));
                }
            } else if (field == "touch") {
                if (!value.is_boolean()) {
                    fail(at, "expected true or false");
                }
                if (value.get<bool>()) {
                    out.push_back({ActionInput::Source::Touch, 0, sign});
                }
            } else if (field == "axis" ||
                       ((field == "positive" || field == "negative") && axesAllowed && sign == 0)) {
                // Read by the caller.
            } else {
                fail(at, "unknown field");
            }
        }
    }
};

}  // namespace

ActionMap ActionMap::parse(std::string_view text, std::string_view file) {
    const Reader reader{file};
    json document;
    try {
        document = json::parse(text);
    } catch (const json::parse_error& e) {
        reader.fail("", fmt::format("not JSON ({})", e.what()));
    }
    if (!document.is_object()) {
        reader.fail("", "expected an object with \"actions\"");
    }
    for (const auto& [field, value] : document.items()) {
        if (field != "actions") {
            reader.fail("/" + field, "unknown field");
        }
    }
    const auto actions = document.find("actions");
    if (actions == document.end() || !actions->is_object()) {
        reader.fail("/actions", "expected an object of actions");
    }
    ActionMap map;
    for (const auto& [name, value] : actions->items()) {
        const std::string path = "/actions/" + name;
        if (name.empty()) {
            reader.fail(path, "an action needs a name");
        }
        if (!value.is_object()) {
            reader.fail(path, "expected an object");
        }
        ActionDefinition action{name, false, {}};
        if (const auto axis = value.find("axis"); axis != value.end()) {
            if (!axis->is_boolean()) {
                reader.fail(path + "/axis", "expected true or false");
            }
            action.axis = axis->get<bool>();
        }
        if (action.axis) {
            // Sign 0 marks the action's own block: its sides come next.
            reader.inputs(value, path, 0.0f, true, action.inputs);
            std::erase_if(action.inputs, [](const ActionInput& in) {
                return in.source != ActionInput::Source::ControllerAxis;
            });
            for (const auto& [side, sign] : {std::pair{"positive", 1.0f}, std::pair{"negative", -1.0f}}) {
                if (const auto block = value.find(side); block != value.end()) {
                    reader.inputs(*block, path + "/" + side, sign, false, action.inputs);
                }
            }
            for (const auto& [field, unused] : value.items()) {
                if (field == "keys" || field == "mouseButtons" || field == "controllerButtons" ||
                    field == "touch") {
                    reader.fail(path + "/" + field,
                                "an axis action takes these under \"positive\" or \"negative\"");
                }
            }
        } else {
            for (const char* side : {"positive", "negative"}) {
                if (value.contains(side)) {
                    reader.fail(path + "/" + side, "only an axis action (\"axis\": true) has sides");
                }
            }
            reader.inputs(value, path, 1.0f, true, action.inputs);
        }
        if (action.inputs.empty()) {
            reader.fail(path, "the action has no inputs");
        }
        map.actions_.push_back(std::move(action));
    }
    return map;
}

ActionMap ActionMap::load(const std::string& path) {
    std::string error;
    const auto text = files::readWhole(path, &error);
    if (!text) {
        throw ActionMapError(fmt::format("{}: cannot be read ({})", path, error));
    }
    return parse(*text, path);
}

const ActionDefinition* ActionMap::find(std::string_view name) const {
    const auto it =
        std::find_if(actions_.begin(), actions_.end(), [name](const auto& a) { return a.name == name; });
    return it == actions_.end() ? nullptr : &*it;
}

}  // namespace engine
