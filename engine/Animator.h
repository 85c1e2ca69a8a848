#pragma once
// Animator: a small state machine that plays keyframed clips on its object and the objects below it.
// An AnimatorController (shared, made once) holds the parameters (float, int, bool) with their start
// values, the states with their clips, and the transitions between them; each Animator keeps its own
// parameter values and current state. Every update it advances the current state's time, takes the
// first transition whose conditions hold (and whose exit time has passed, when it has one) and then
// writes the clip's values at the state's time into the objects. Transitions switch at once (no
// blending). Behaviours attached to a state, or to a group of states (a sub-machine named by the
// states' machine), hear enter, update and exit.
//
// Registered for content, it runs after the updates of order 0 (ExecutionOrder 1000).
//
// Clip tracks name an object by its path below the animator's object ("" for the object itself) and a
// property: local position, rotation (Euler degrees) or scale per axis, the sprite renderer's colour per
// channel, or its sprite (the track's value, rounded down, picks from the clip's sprites).

#include "engine/Component.h"
#include "engine/Curve.h"
#include "engine/Sprite.h"

#include <glm/vec3.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Animator;
class TypeRegistry;

struct AnimationClip {
    enum class Property {
        PositionX,
        PositionY,
        PositionZ,
        RotationX,
        RotationY,
        RotationZ,
        ScaleX,
        ScaleY,
        ScaleZ,
        ColorR,
        ColorG,
        ColorB,
        ColorA,
        Sprite,
    };
    struct Track {
        std::string path;
        Property property = Property::PositionX;
        Curve curve;
    };

    std::string name;
    float length = 1.0f;  // seconds
    bool loop = false;
    std::vector<Track> tracks;
    std::vector<Sprite> sprites;  // for Sprite tracks

    // The sprites' art by path (content; throws LoadError).
    [[nodiscard]] std::vector<std::string> spritePaths() const;
    void setSpritePaths(std::vector<std::string> paths);
};

struct AnimatorStateInfo {
    std::string name;
    std::string machine;
    float normalizedTime = 0.0f;  // whole plays of the clip so far plus the part of this one
    float length = 0.0f;
    [[nodiscard]] bool isName(std::string_view state) const { return name == state; }
};

// Told about the states it is attached to (all states of its machine when attached to a machine).
class StateMachineBehaviour {
public:
    virtual ~StateMachineBehaviour() = default;
    virtual void onStateEnter([[maybe_unused]] Animator& animator,
                              [[maybe_unused]] const AnimatorStateInfo& state) {}
    virtual void onStateUpdate([[maybe_unused]] Animator& animator,
                               [[maybe_unused]] const AnimatorStateInfo& state) {}
    virtual void onStateExit([[maybe_unused]] Animator& animator,
                             [[maybe_unused]] const AnimatorStateInfo& state) {}
    virtual void onStateMachineEnter([[maybe_unused]] Animator& animator,
                                     [[maybe_unused]] const std::string& machine) {}
    virtual void onStateMachineExit([[maybe_unused]] Animator& animator,
                                    [[maybe_unused]] const std::string& machine) {}
};

class AnimatorController {
public:
    enum class ParameterType { Float, Int, Bool };
    struct Parameter {
        std::string name;
        ParameterType type = ParameterType::Float;
        float defaultValue = 0.0f;  // ints and bools are held as floats (bool: 0 or 1)
    };
    struct Condition {
        enum class Mode { If, IfNot, Greater, Less, Equals, NotEqual };
        std::string parameter;
        Mode mode = Mode::If;
        float threshold = 0.0f;
    };
    struct Transition {
        std::string from;  // "" for any state (never to the state it is in)
        std::string to;
        std::vector<Condition> conditions;
        float exitTime = -1.0f;  // normalized time the state must have reached; below 0: none
    };
    struct State {
        std::string name;
        std::string machine;  // "" for the top level
        std::shared_ptr<const AnimationClip> clip;
        float speed = 1.0f;
        std::vector<std::shared_ptr<StateMachineBehaviour>> behaviours;
    };

    std::vector<Parameter> parameters;
    std::vector<State> states;  // the first is the default state
    std::vector<Transition> transitions;
    std::map<std::string, std::vector<std::shared_ptr<StateMachineBehaviour>>> machineBehaviours;

    [[nodiscard]] const State* state(std::string_view name) const;

    // Content: AnimationClip and AnimatorController records and the Animator's controller field.
    // Behaviours are code, attached after loading.
    static void registerType(TypeRegistry& types);
};

class Animator : public Component {
public:
    // The id of a parameter name, the same for the same text everywhere.
    [[nodiscard]] static int stringToHash(std::string_view name);

    [[nodiscard]] std::shared_ptr<const AnimatorController> controller() const { return controller_; }
    // Resets the parameters to their start values and enters the default state.
    void setController(std::shared_ptr<const AnimatorController> controller);
    // A controller is set (parameters can be written).
    [[nodiscard]] bool isInitialized() const { return controller_ != nullptr; }

    /* PARAMETERS (an unknown name or id is a warning, once, and reads 0) */
    void setFloat(std::string_view name, float value) { set(stringToHash(name), value, name); }
    void setFloat(int id, float value) { set(id, value, {}); }
    [[nodiscard]] float getFloat(std::string_view name) const { return get(stringToHash(name)); }
    [[nodiscard]] float getFloat(int id) const { return get(id); }
    void setInteger(std::string_view name, int value) {
        set(stringToHash(name), static_cast<float>(value), name);
    }
    void setInteger(int id, int value) { set(id, static_cast<float>(value), {}); }
    [[nodiscard]] int getInteger(std::string_view name) const {
        return static_cast<int>(get(stringToHash(name)));
    }
    [[nodiscard]] int getInteger(int id) const { return static_cast<int>(get(id)); }
    void setBool(std::string_view name, bool value) { set(stringToHash(name), value ? 1.0f : 0.0f, name); }
    void setBool(int id, bool value) { set(id, value ? 1.0f : 0.0f, {}); }
    [[nodiscard]] bool getBool(std::string_view name) const { return get(stringToHash(name)) != 0.0f; }
    [[nodiscard]] bool getBool(int id) const { return get(id) != 0.0f; }

    /* STATES */
    // Enters the state at once at the normalized time (behaviours hear exit and enter); an unknown name is
    // a warning and changes nothing.
    void play(std::string_view state, float normalizedTime = 0.0f);
    [[nodiscard]] const AnimatorStateInfo& currentState() const { return info_; }
    // Multiplies the speed of every state.
    [[nodiscard]] float speed() const { return speed_; }
    void setSpeed(float speed) { speed_ = speed; }

    // Advances by the game time (also called by update) and applies the clip.
    void step(float dt);

    void update() override;

private:
    void set(int id, float value, std::string_view name);
    [[nodiscard]] float get(int id) const;
    void enter(const AnimatorController::State& state, float normalizedTime);
    [[nodiscard]] bool holds(const AnimatorController::Transition& transition) const;
    void apply();
    void notify(const AnimatorController::State& state, int what);

    std::shared_ptr<const AnimatorController> controller_;
    std::map<int, float> values_;
    const AnimatorController::State* state_ = nullptr;
    AnimatorStateInfo info_;
    float speed_ = 1.0f;
    mutable std::vector<int> warned_;
    // Euler angles last written per animated path: read back from a quaternion they could come out as
    // another triple for the same turn, and a spin past 90 degrees would jump.
    std::map<std::string, glm::vec3, std::less<>> eulers_;
};

}  // namespace engine
