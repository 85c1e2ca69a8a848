/*
 * Plays animation clips on a tree of transforms under the control of a state machine. Setting a
 * controller loads the parameter defaults and enters the first state; from then on each update
 * advances the state's time, takes the transitions that hold, tells the behaviours, and writes the
 * clip's curves into transforms and sprite renderers. Parameters of all types are kept as floats
 * under a hash of their name. The current state is a pointer into the controller, so code that
 * calls behaviours holds its own shared pointer to that controller meanwhile.
 */
#include "engine/Animator.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Selects the callback in notify. The enum is unscoped so that it converts to that function's int
// argument.
enum Notice { Enter, Update, Exit };

// Transitions taken in one step at most, so that a cycle of always-true transitions cannot hang it.
constexpr int kMaxTransitionsPerStep = 8;

}  // namespace

// The first state with the name wins. The pointer leads into the states vector, so it holds only
// while the controller lives and that vector is unchanged.
const AnimatorController::State* AnimatorController::state(std::string_view name) const {
    for (const State& s : states) {
        if (s.name == name) {
            return &s;
        }
    }
    return nullptr;
}

// A sprite without art gives an empty string instead of being skipped, because Sprite tracks refer
// to sprites by position.
std::vector<std::string> AnimationClip::spritePaths() const {
    std::vector<std::string> paths;
    for (const Sprite& sprite : sprites) {
        paths.push_back(sprite.art ? sprite.art->path().string() : std::string());
    }
    return paths;
}

// The reverse of spritePaths: an empty path becomes an empty sprite, so {"a", "", "b"} still puts
// "b" at index 2.
void AnimationClip::setSpritePaths(std::vector<std::string> paths) {
    sprites.clear();
    for (const std::string& path : paths) {
        sprites.push_back(path.empty() ? Sprite{} : Sprite::load(path));
    }
}

// Ties the names used for types, fields and enumerators to the members behind them. The behaviours
// of states and machines are not registered, so they have to be attached in code.
void AnimatorController::registerType(TypeRegistry& types) {
    using P = AnimationClip::Property;
    types.enumeration<P>("AnimatedProperty", {{"PositionX", P::PositionX},
                                              {"PositionY", P::PositionY},
                                              {"PositionZ", P::PositionZ},
                                              {"RotationX", P::RotationX},
                                              {"RotationY", P::RotationY},
                                              {"RotationZ", P::RotationZ},
                                              {"ScaleX", P::ScaleX},
                                              {"ScaleY", P::ScaleY},
                                              {"ScaleZ", P::ScaleZ},
                                              {"ColorR", P::ColorR},
                                              {"ColorG", P::ColorG},
                                              {"ColorB", P::ColorB},
                                              {"ColorA", P::ColorA},
                                              {"Sprite", P::Sprite}});
    types.structure<AnimationClip::Track>("AnimationTrack")
        .field("path", &AnimationClip::Track::path)
        .field("property", &AnimationClip::Track::property)
        .field("curve", &AnimationClip::Track::curve);
    // The sprites go through a pair of functions because they are exchanged as paths, not as
    // Sprite values.
    types.record<AnimationClip>("AnimationClip")
        .field("length", &AnimationClip::length)
        .field("loop", &AnimationClip::loop)
        .field("tracks", &AnimationClip::tracks)
        .property("sprites", &AnimationClip::spritePaths, &AnimationClip::setSpritePaths);
    types.enumeration<ParameterType>(
        "AnimatorParameterType",
        {{"Float", ParameterType::Float}, {"Int", ParameterType::Int}, {"Bool", ParameterType::Bool}});
    types.structure<Parameter>("AnimatorParameter")
        .field("name", &Parameter::name)
        .field("type", &Parameter::type)
        .field("default", &Parameter::defaultValue);
    using Mode = Condition::Mode;
    types.enumeration<Mode>("AnimatorConditionMode", {{"If", Mode::If},
                                                      {"IfNot", Mode::IfNot},
                                                      {"Greater", Mode::Greater},
                                                      {"Less", Mode::Less},
                                                      {"Equals", Mode::Equals},
                                                      {"NotEqual", Mode::NotEqual}});
    types.structure<Condition>("AnimatorCondition")
        .field("parameter", &Condition::parameter)
        .field("mode", &Condition::mode)
        .field("threshold", &Condition::threshold);
    types.structure<Transition>("AnimatorTransition")
        .field("from", &Transition::from)
        .field("to", &Transition::to)
        .field("conditions", &Transition::conditions)
        .field("exitTime", &Transition::exitTime);
    types.structure<State>("AnimatorState")
        .field("name", &State::name)
        .field("machine", &State::machine)
        .field("clip", &State::clip)
        .field("speed", &State::speed);
    types.record<AnimatorController>("AnimatorController")
        .field("parameters", &AnimatorController::parameters)
        .field("states", &AnimatorController::states)
        .field("transitions", &AnimatorController::transitions);
    // After the other updates, so that parameters set in a frame show in that frame's pose.
    types.component<Animator>("Animator")
        .property("controller", &Animator::controller, &Animator::setController)
        .executionOrder(1000);
}

// 32-bit FNV-1a over the bytes of the name. The cast to an unsigned byte keeps characters above
// 127 from being sign-extended, which would change the hash where char is signed. Ids can be
// negative: "a" hashes to 3826002220, which comes back as -468965076.
int Animator::stringToHash(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    for (const char c : name) {
        hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
    }
    return static_cast<int>(hash);
}

// Starts from scratch: values, remembered angles and state all go. A null controller leaves the
// animator idle, with the last pose in place. The list of parameters already warned about is kept,
// so an id reported once stays quiet under the next controller too.
void Animator::setController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    values_.clear();
    eulers_.clear();
    // Cleared before enter runs, so no exit notice is sent for the old state, whose controller may
    // already have been freed by the assignment above.
    state_ = nullptr;
    info_ = AnimatorStateInfo{};
    if (!controller_) {
        return;
    }
    // Filled before the first state is entered, so that its behaviours already find the defaults.
    for (const auto& parameter : controller_->parameters) {
        values_[stringToHash(parameter.name)] = parameter.defaultValue;
    }
    if (!controller_->states.empty()) {
        // The first state in the list is the start state. The pose is applied at once instead of
        // waiting for the next update.
        enter(controller_->states.front(), 0.0f);
        apply();
    }
}

// Only parameters the controller declares can be set. An unknown id changes nothing and is warned
// about once, since such a call may come every frame; the message shows the number when no name
// was passed.
void Animator::set(int id, float value, std::string_view name) {
    auto found = values_.find(id);
    if (found == values_.end()) {
        if (std::find(warned_.begin(), warned_.end(), id) == warned_.end()) {
            warned_.push_back(id);
            Log::warning("Animator on {}: no parameter {}", gameObject().name(),
                         name.empty() ? std::to_string(id) : std::string(name));
        }
        return;
    }
    found->second = value;
}

// An unknown id reads as 0 without a warning, so a condition on a missing parameter behaves as if
// it were zero or false.
float Animator::get(int id) const {
    const auto found = values_.find(id);
    return found != values_.end() ? found->second : 0.0f;
}

// Tells the state's own behaviours first, then those of the machine it belongs to. The state may
// belong to a controller that a behaviour has just replaced, so the caller must keep that
// controller alive during the call.
void Animator::notify(const AnimatorController::State& state, int what) {
    const auto tell = [&](const std::shared_ptr<StateMachineBehaviour>& behaviour) {
        if (what == Enter) {
            behaviour->onStateEnter(*this, info_);
        } else if (what == Update) {
            behaviour->onStateUpdate(*this, info_);
        } else {
            behaviour->onStateExit(*this, info_);
        }
    };
    // Copies: a behaviour may switch the controller.
    const auto own = state.behaviours;
    for (const auto& behaviour : own) {
        tell(behaviour);
    }
    if (!state.machine.empty() && controller_) {
        const auto found = controller_->machineBehaviours.find(state.machine);
        if (found != controller_->machineBehaviours.end()) {
            const auto group = found->second;
            for (const auto& behaviour : group) {
                tell(behaviour);
            }
        }
    }
}

// Leaving comes before arriving: state exit, machine exit, the switch of state, machine enter,
// state enter. The machine notices are sent only when the machine changes, so moving between two
// states of one machine, or entering the same state again, sends just the state notices.
void Animator::enter(const AnimatorController::State& state, float normalizedTime) {
    // Both previous and state may point into this controller, and a behaviour called below may
    // drop the animator's own reference to it.
    const std::shared_ptr<const AnimatorController> keep = controller_;
    const AnimatorController::State* previous = state_;
    if (previous != nullptr) {
        notify(*previous, Exit);
        if (previous->machine != state.machine && !previous->machine.empty()) {
            const auto found = keep->machineBehaviours.find(previous->machine);
            if (found != keep->machineBehaviours.end()) {
                for (const auto& behaviour : found->second) {
                    behaviour->onStateMachineExit(*this, previous->machine);
                }
            }
        }
    }
    state_ = &state;
    // Overwritten only after the exit notices, which therefore still see the name and the final
    // time of the state being left.
    info_.name = state.name;
    info_.machine = state.machine;
    info_.length = state.clip ? state.clip->length : 0.0f;
    info_.normalizedTime = normalizedTime;
    if ((previous == nullptr || previous->machine != state.machine) && !state.machine.empty()) {
        const auto found = keep->machineBehaviours.find(state.machine);
        if (found != keep->machineBehaviours.end()) {
            for (const auto& behaviour : found->second) {
                behaviour->onStateMachineEnter(*this, state.machine);
            }
        }
    }
    notify(state, Enter);
}

void Animator::play(std::string_view name, float normalizedTime) {
    const AnimatorController::State* target = controller_ ? controller_->state(name) : nullptr;
    if (target == nullptr) {
        Log::warning("Animator on {}: no state \"{}\"", gameObject().name(), name);
        return;
    }
    enter(*target, normalizedTime);
    apply();
}

bool Animator::holds(const AnimatorController::Transition& transition) const {
    // A negative exit time means there is none. The time compared is not wrapped for looping
    // clips, so at normal speed an exit time of 2 waits for two full rounds.
    if (transition.exitTime >= 0.0f && info_.normalizedTime < transition.exitTime) {
        return false;
    }
    // Every condition must hold; with an empty list the exit time alone decides.
    for (const auto& condition : transition.conditions) {
        const float value = get(stringToHash(condition.parameter));
        using Mode = AnimatorController::Condition::Mode;
        bool ok = false;
        switch (condition.mode) {
            case Mode::If:
                ok = value != 0.0f;
                break;
            case Mode::IfNot:
                ok = value == 0.0f;
                break;
            case Mode::Greater:
                ok = value > condition.threshold;
                break;
            case Mode::Less:
                ok = value < condition.threshold;
                break;
            // An exact float comparison, which suits whole numbers and flags better than values
            // that were calculated.
            case Mode::Equals:
                ok = value == condition.threshold;
                break;
            case Mode::NotEqual:
                ok = value != condition.threshold;
                break;
        }
        if (!ok) {
            return false;
        }
    }
    return true;
}

void Animator::update() {
    step(Time::deltaTime());
}

// Moves the time on first, then takes transitions, then tells the behaviours and applies the pose,
// so what is shown belongs to the state reached in this step.
void Animator::step(float dt) {
    if (!controller_ || state_ == nullptr) {
        return;
    }
    // Holds the list of transitions being walked, even when a behaviour switches the controller in
    // the middle of the step.
    const std::shared_ptr<const AnimatorController> keep = controller_;
    // A state without a clip, or with one of no length, counts as one second long. That avoids a
    // division by zero and lets exit times work there in seconds.
    const float length = state_->clip && state_->clip->length > 0.0f ? state_->clip->length : 1.0f;
    // With dt 0.25, animator speed 1, state speed 2 and a clip of 2 seconds, the time grows by
    // 0.25.
    info_.normalizedTime += dt * speed_ * state_->speed / length;
    for (int taken = 0; taken < kMaxTransitionsPerStep && state_ != nullptr; ++taken) {
        const AnimatorController::Transition* chosen = nullptr;
        for (const auto& transition : keep->transitions) {
            // An empty "from" matches any state except the target itself; without that exception
            // the target would be entered again and again while the conditions hold. A transition
            // that names its "from" may lead back to the same state.
            const bool fromHere =
                transition.from.empty() ? transition.to != state_->name : transition.from == state_->name;
            if (fromHere && holds(transition)) {
                // The first match is taken, so the order of the list is the order of priority.
                chosen = &transition;
                break;
            }
        }
        if (chosen == nullptr) {
            break;
        }
        const AnimatorController::State* target = keep->state(chosen->to);
        if (target == nullptr) {
            Log::warning("Animator on {}: transition to missing state \"{}\"", gameObject().name(),
                         chosen->to);
            break;
        }
        // The new state starts at 0 and time left over is not carried across, so a further
        // transition with a positive exit time ends the chain for this step.
        enter(*target, 0.0f);
    }
    // If a behaviour has switched the controller, its state was only just entered and gets its
    // first update notice in the next step.
    if (state_ != nullptr && controller_ == keep) {
        notify(*state_, Update);
    }
    apply();
}

// Writes only what the clip has tracks for; everything else keeps the value it had, also after a
// change of state. A state without a clip leaves the whole pose alone.
void Animator::apply() {
    if (state_ == nullptr || !state_->clip) {
        return;
    }
    const AnimationClip& clip = *state_->clip;
    float normalized = info_.normalizedTime;
    // Looping drops the whole rounds: 2.25 becomes 0.25, and -0.25 becomes 0.75. Without looping
    // the time stays within 0 to 1, so a finished clip holds its end pose.
    if (clip.loop) {
        normalized -= std::floor(normalized);
    } else {
        normalized = std::clamp(normalized, 0.0f, 1.0f);
    }
    const float t = normalized * clip.length;
    using P = AnimationClip::Property;
    for (const auto& track : clip.tracks) {
        // An empty path means the animator's own object. A path that is not found is skipped
        // without a warning, and the other tracks still play.
        Transform* target = track.path.empty() ? &transform() : transform().find(track.path);
        if (target == nullptr) {
            continue;
        }
        const float value = track.curve.evaluate(t);
        // Works on a copy and replaces one component, so a track for X leaves Y and Z as they are.
        const auto setAxis = [value](glm::vec3 v, int axis) {
            v[axis] = value;
            return v;
        };
        switch (track.property) {
            case P::PositionX:
            case P::PositionY:
            case P::PositionZ:
                // The distance from the X enumerator is the axis index, PositionY giving 1, so X,
                // Y and Z must stay next to each other in the enum. Rotation and scale rely on the
                // same order.
                target->setLocalPosition(
                    setAxis(target->localPosition(),
                            static_cast<int>(track.property) - static_cast<int>(P::PositionX)));
                break;
            case P::RotationX:
            case P::RotationY:
            case P::RotationZ: {
                // The angles are read from the transform only once per path and then remembered,
                // so separate X, Y and Z tracks build on the same triple. A rotation set from
                // outside is therefore overwritten by the next rotation track, until setController
                // clears the memory.
                auto euler = eulers_.find(track.path);
                if (euler == eulers_.end()) {
                    euler = eulers_.emplace(track.path, target->localEulerAngles()).first;
                }
                euler->second =
                    setAxis(euler->second, static_cast<int>(track.property) - static_cast<int>(P::RotationX));
                target->setLocalEulerAngles(euler->second);
                break;
            }
            case P::ScaleX:
            case P::ScaleY:
            case P::ScaleZ:
                target->setLocalScale(setAxis(
                    target->localScale(), static_cast<int>(track.property) - static_cast<int>(P::ScaleX)));
                break;
            case P::ColorR:
            case P::ColorG:
            case P::ColorB:
            case P::ColorA:
                if (auto* renderer = target->gameObject().getComponent<SpriteRenderer>()) {
                    Colour c = renderer->color();
                    // Listed in the order of the enumerators, so that ColorB, two after ColorR,
                    // picks the blue channel.
                    float* channels[4] = {&c.r, &c.g, &c.b, &c.a};
                    *channels[static_cast<int>(track.property) - static_cast<int>(P::ColorR)] = value;
                    renderer->setColor(c);
                }
                break;
            case P::Sprite:
                if (auto* renderer = target->gameObject().getComponent<SpriteRenderer>()) {
                    // Rounded down rather than towards zero: 1.9 shows sprite 1, while -0.5
                    // becomes -1 and is refused below instead of showing sprite 0. An index
                    // outside the list keeps the current sprite.
                    const auto index = static_cast<long>(std::floor(value));
                    if (index >= 0 && static_cast<std::size_t>(index) < clip.sprites.size()) {
                        renderer->setSprite(clip.sprites[static_cast<std::size_t>(index)]);
                    }
                }
                break;
        }
    }
}

}  // namespace engine
