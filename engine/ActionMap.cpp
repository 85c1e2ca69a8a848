/*
 * Turns the JSON text of an input map into a list of action definitions and finds them by name.
 * Loading reads the file and hands its text to the parser, which walks document, actions, sides
 * and single names in turn, turning each name into an SDL code. All steps share one content reader
 * that tracks the current place, and the first bad value ends the whole parse with an exception,
 * so a caller gets a complete map or none.
 */
#include "engine/ActionMap.h"

#include "engine/ContentReader.h"
#include "engine/Files.h"
#include "engine/LoadError.h"
#include "engine/TypeRegistry.h"
#include "engine/Value.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>

namespace engine {

namespace {

// Walks the parsed map with a content reader, so every failure names the file and the place in it.
struct Reader {
    // Borrowed from parse for the length of one read. Being a reference, it lets the const methods
    // below still move the current place.
    ContentReader& at;

    const List& list(const Value& value) const {
        if (!value.isList()) {
            at.expected("a list of names", value);
        }
        return value.asList();
    }

    std::string name(const Value& value) const {
        if (!value.isString()) {
            at.expected("a name", value);
        }
        return value.asString();
    }

    // SDL ignores case when it compares key names, whereas the mouse button labels below must
    // match exactly.
    int key(const Value& value) const {
        const std::string n = name(value);
        const SDL_Scancode code = SDL_GetScancodeFromName(n.c_str());
        if (code == SDL_SCANCODE_UNKNOWN) {
            at.fail(fmt::format("unknown key name '{}'", n));
        }
        return static_cast<int>(code);
    }

    int mouseButton(const Value& value) const {
        static constexpr std::pair<std::string_view, int> kButtons[] = {{"Left", SDL_BUTTON_LEFT},
                                                                        {"Middle", SDL_BUTTON_MIDDLE},
                                                                        {"Right", SDL_BUTTON_RIGHT},
                                                                        {"X1", SDL_BUTTON_X1},
                                                                        {"X2", SDL_BUTTON_X2}};
        const std::string n = name(value);
        for (const auto& [label, code] : kButtons) {
            if (n == label) {
                return code;
            }
        }
        // There is no return after this call: fail leaves by throwing.
        at.fail(fmt::format("unknown mouse button '{}'", n));
    }

    int controllerButton(const Value& value) const {
        const std::string n = name(value);
        const SDL_GameControllerButton code = SDL_GameControllerGetButtonFromString(n.c_str());
        if (code == SDL_CONTROLLER_BUTTON_INVALID) {
            at.fail(fmt::format("unknown controller button '{}'", n));
        }
        return static_cast<int>(code);
    }

    // "-leftx" gives the code of "leftx" with sign -1, and "leftx" the same code with sign 1. The
    // minus is cut off before the lookup, so the error message shows the name without it.
    ActionInput controllerAxis(const Value& value) const {
        std::string n = name(value);
        float sign = 1.0f;
        if (!n.empty() && n.front() == '-') {
            sign = -1.0f;
            n.erase(0, 1);
        }
        const SDL_GameControllerAxis code = SDL_GameControllerGetAxisFromString(n.c_str());
        if (code == SDL_CONTROLLER_AXIS_INVALID) {
            at.fail(fmt::format("unknown controller axis '{}'", n));
        }
        return ActionInput{ActionInput::Source::ControllerAxis, static_cast<int>(code), sign};
    }

    bool flag(const Value& value) const {
        if (!value.isBool()) {
            at.expected("true or false", value);
        }
        return value.asBool();
    }

    // Each name of a list, read with the reader at its place.
    template <class Read>
    void names(const Value& value, Read&& read) const {
        const List& items = list(value);
        for (std::size_t i = 0; i < items.size(); ++i) {
            // The step is held in a local until read is done, so an error inside read carries the
            // index of this item.
            const auto step = at.at(i);
            read(items[i]);
        }
    }

    // The inputs of one side of an action (or of a button action): keys, mouse buttons, controller
    // buttons, touch; axes only where allowed.
    void inputs(const Value& block, float sign, bool axesAllowed, std::vector<ActionInput>& out) const {
        if (!block.isMap()) {
            at.expected("an object", block);
        }
        for (const auto& [field, value] : block.asMap()) {
            const auto step = at.at(field);
            if (field == "keys") {
                names(value, [&](const Value& n) {
                    out.push_back({ActionInput::Source::Key, key(n), sign});
                });
            } else if (field == "mouseButtons") {
                names(value, [&](const Value& n) {
                    out.push_back({ActionInput::Source::MouseButton, mouseButton(n), sign});
                });
            } else if (field == "controllerButtons") {
                names(value, [&](const Value& n) {
                    out.push_back({ActionInput::Source::ControllerButton, controllerButton(n), sign});
                });
            } else if (field == "controllerAxes" && axesAllowed) {
                // An axis keeps the sign from its own name; the sign passed to this function does
                // not touch it.
                names(value, [&](const Value& n) { out.push_back(controllerAxis(n)); });
            } else if (field == "touch") {
                // "touch": false is accepted but adds no input, so an action with nothing else is
                // refused later for having none.
                if (flag(value)) {
                    out.push_back({ActionInput::Source::Touch, 0, sign});
                }
            } else if (field == "axis" ||
                       ((field == "positive" || field == "negative") && axesAllowed && sign == 0)) {
                // Read by the caller.
            } else {
                at.fail("unknown field");
            }
        }
    }

    ActionMap map(const Value& document) const {
        if (!document.isMap()) {
            at.expected("an object with \"actions\"", document);
        }
        // Other top-level fields are refused before the actions are read, so a misspelt "actions"
        // is reported under the name that was written.
        for (const auto& [field, value] : document.asMap()) {
            if (field != "actions") {
                const auto step = at.at(field);
                at.fail("unknown field");
            }
        }
        // Taken before the lookup, so that a missing "actions" is reported at that place too.
        const auto step = at.at("actions");
        const Value* actions = document.asMap().find("actions");
        if (actions == nullptr || !actions->isMap()) {
            at.fail("expected an object of actions");
        }
        std::vector<ActionDefinition> read;
        for (const auto& [name, value] : actions->asMap()) {
            const auto actionStep = at.at(name);
            read.push_back(action(name, value));
        }
        return ActionMap::of(std::move(read));
    }

    // Reads "axis" first, because it decides how the other fields are understood; without it the
    // action is a button action. The header's UIHorizontal ends up with five inputs: leftx at 1,
    // Right and dpright at 1, Left and dpleft at -1.
    ActionDefinition action(const std::string& name, const Value& value) const {
        if (name.empty()) {
            at.fail("an action needs a name");
        }
        if (!value.isMap()) {
            at.expected("an object", value);
        }
        const Map& fields = value.asMap();
        ActionDefinition action{name, false, {}};
        if (const Value* axis = fields.find("axis")) {
            const auto step = at.at("axis");
            action.axis = flag(*axis);
        }
        if (action.axis) {
            // Sign 0 marks the action's own block: its sides come next.
            inputs(value, 0.0f, true, action.inputs);
            // Has to run before the sides are read, since it would remove their keys and buttons
            // as well.
            std::erase_if(action.inputs, [](const ActionInput& in) {
                return in.source != ActionInput::Source::ControllerAxis;
            });
            for (const auto& [side, sign] : {std::pair{"positive", 1.0f}, std::pair{"negative", -1.0f}}) {
                // A side may be left out; the action then pushes one way only, unless an axis
                // covers the other.
                if (const Value* block = fields.find(side)) {
                    const auto step = at.at(side);
                    inputs(*block, sign, false, action.inputs);
                }
            }
            // The call to inputs above has already read these fields, so a misspelt key in them is
            // reported before this misplacement is.
            for (const auto& [field, unused] : fields) {
                if (field == "keys" || field == "mouseButtons" || field == "controllerButtons" ||
                    field == "touch") {
                    const auto step = at.at(field);
                    at.fail("an axis action takes these under \"positive\" or \"negative\"");
                }
            }
        } else {
            // Checked before inputs runs, which would refuse the sides of a button action with a
            // mere "unknown field".
            for (const char* side : {"positive", "negative"}) {
                if (fields.contains(side)) {
                    const auto step = at.at(side);
                    at.fail("only an axis action (\"axis\": true) has sides");
                }
            }
            inputs(value, 1.0f, true, action.inputs);
        }
        // Also catches empty lists, such as "keys": [], which pass the reading above without
        // adding anything.
        if (action.inputs.empty()) {
            at.fail("the action has no inputs");
        }
        return action;
    }
};

}  // namespace

// Takes the definitions as they are: the checks made while parsing, such as a non-empty name and
// at least one input, are not repeated here.
ActionMap ActionMap::of(std::vector<ActionDefinition> actions) {
    ActionMap map;
    map.actions_ = std::move(actions);
    return map;
}

// The file name is only a label for messages; nothing is opened here. A LoadError is turned into
// an ActionMapError with the same text, so callers have one type to catch for bad content.
ActionMap ActionMap::parse(std::string_view text, std::string_view file) {
    try {
        ContentReader reader{std::string(file), TypeRegistry::global(), nullptr};
        return Reader{reader}.map(ContentReader::parse(text, reader.file()));
    } catch (const LoadError& e) {
        throw ActionMapError(e.what());
    }
}

// A file that cannot be read throws the same type as one that does not parse. The path serves both
// to open the file and to label errors in it.
ActionMap ActionMap::load(const std::string& path) {
    std::string error;
    const auto text = files::readWhole(path, &error);
    if (!text) {
        throw ActionMapError(fmt::format("{}: cannot be read ({})", path, error));
    }
    return parse(*text, path);
}

// Searches in list order, so the first of two equal names wins, and gives null when there is none.
// The pointer leads into this map's own vector and must not outlive the map or an assignment to
// it.
const ActionDefinition* ActionMap::find(std::string_view name) const {
    const auto it =
        std::find_if(actions_.begin(), actions_.end(), [name](const auto& a) { return a.name == name; });
    return it == actions_.end() ? nullptr : &*it;
}

}  // namespace engine
