#pragma once
// Tweens: values driven from where they are to where they should be over time. A tween starts by
// itself on the next frame's update step and steps once per frame on scaled game time (or, set so, on
// unscaled time); it waits out its delay, captures its start value, then follows its easing through
// each loop and completes (onComplete) after the last. Settings are chained right after creation:
//
//     tween::move(ship.transform(), {0, 4, 0}, 0.3f)->setEase(Ease::OutQuad).setDelay(0.1f);
//     auto pulse = tween::sequence();
//     pulse->append(tween::scale(icon, glm::vec3(1.2f), 0.1f)).append(tween::scale(icon, glm::vec3(1),
//     0.1f)); pulse->setLoops(-1, LoopType::Restart);
//
// A tween on an object (every transform tween, fade and colour, and any tween given setTarget) stops by
// itself, without completing, once the object is destroyed; kill by target or id stops it at once,
// completing it (jump to the end, onComplete) or not. Main thread only.

#include "engine/Colour.h"
#include "engine/Curve.h"
#include "engine/Easing.h"
#include "engine/WeakHandle.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Transform;

enum class LoopType {
    Restart,  // each loop runs from the start value again
    Yoyo,     // every second loop runs backwards
};

class Tween : public std::enable_shared_from_this<Tween> {
public:
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;
    virtual ~Tween() = default;

    /* SETTINGS (chain them right after creation) */
    // OutQuad unless set (Linear for sequences, shakes and punches).
    Tween& setEase(Ease ease);
    // Eases by a curve over [0, 1] instead (its value at the progress).
    Tween& setEase(Curve curve);
    Tween& setDelay(float seconds);
    // loops < 0 repeats forever (not inside a sequence); the delay is waited once.
    Tween& setLoops(int loops, LoopType type = LoopType::Restart);
    // Steps on unscaled time: runs on while the game is paused at time scale 0.
    Tween& setUnscaled(bool unscaled = true);
    Tween& setId(std::string id);
    // Ties the tween to an object: killed with kill(target) and stopped once the object is gone.
    Tween& setTarget(const GameObject& target);
    Tween& onComplete(std::function<void()> callback);
    // Called after every step with the tween's new value applied.
    Tween& onUpdate(std::function<void()> callback);

    /* STATE */
    [[nodiscard]] bool isActive() const { return active_; }
    [[nodiscard]] bool isPaused() const { return paused_; }
    void pause() { paused_ = true; }
    void play() { paused_ = false; }
    [[nodiscard]] float duration() const { return duration_; }
    // Delay plus every loop; infinite for endless loops.
    [[nodiscard]] float fullDuration() const;
    // Time stepped so far, the delay included.
    [[nodiscard]] float elapsed() const { return elapsed_; }
    [[nodiscard]] const std::string& id() const { return id_; }
    [[nodiscard]] const WeakObject& target() const { return target_; }

    // Stops the tween. With complete it first jumps to its end and calls onComplete (an endless tween
    // jumps to the end of its current loop).
    void kill(bool complete = false);
    // Jumps forward to a time since its start (the delay included) as if it had played there: its values
    // (and a sequence's callbacks up to that time) are applied now, and it plays on from there.
    void seek(float time);

protected:
    explicit Tween(float duration);
    // Once, when the delay is over: read the start values.
    virtual void begin() {}
    // Sets the value for eased progress p of the current loop (0 start, 1 end; may overshoot).
    virtual void apply(float p) = 0;

private:
    friend class Sequence;
    friend class TweenRunner;

    // Sets the tween to time since its start (delay included); false once it should stop.
    bool goTo(float time);
    void finish();

    float duration_;
    float delay_ = 0.0f;
    float elapsed_ = 0.0f;
    int loops_ = 1;
    LoopType loopType_ = LoopType::Restart;
    Ease ease_ = Ease::OutQuad;
    std::optional<Curve> easeCurve_;
    bool unscaled_ = false;
    bool started_ = false;
    bool active_ = true;
    bool paused_ = false;
    bool completed_ = false;
    bool owned_ = false;  // inside a sequence: stepped by it, not by the runner
    bool hasTarget_ = false;
    std::string id_;
    WeakObject target_;
    std::function<void()> onComplete_;
    std::function<void()> onUpdate_;
};

using TweenPtr = std::shared_ptr<Tween>;

// Tweens and callbacks placed on one time line, played as one tween (its ease defaults to Linear).
class Sequence final : public Tween {
public:
    Sequence();
    // After everything placed so far.
    Sequence& append(const TweenPtr& tween);
    // At the same start as the last appended (or inserted) tween.
    Sequence& join(const TweenPtr& tween);
    Sequence& insert(float at, const TweenPtr& tween);
    Sequence& appendInterval(float seconds);
    Sequence& appendCallback(std::function<void()> callback);
    Sequence& insertCallback(float at, std::function<void()> callback);

protected:
    void apply(float p) override;

private:
    struct Placed {
        float start;
        TweenPtr tween;
    };
    struct Callback {
        float at;
        std::function<void()> call;
    };
    void place(float at, const TweenPtr& tween);

    std::vector<Placed> tweens_;
    std::vector<Callback> callbacks_;
    float end_ = 0.0f;
    float lastStart_ = 0.0f;
    float played_ = -1.0f;  // sequence time of the last step; callbacks fire when it passes them
};

namespace tween {

// World position, local position, local scale and world rotation (to Euler degrees, the short way).
TweenPtr move(Transform& transform, glm::vec3 to, float seconds);
TweenPtr moveLocal(Transform& transform, glm::vec3 to, float seconds);
TweenPtr scale(Transform& transform, glm::vec3 to, float seconds);
TweenPtr rotate(Transform& transform, glm::vec3 toDegrees, float seconds);

// Shakes around the start value and comes back to it: strength per axis, vibrato changes of direction
// per second, randomness in degrees (0: straight back and forth), fading out over the time. Positions
// and scales in units, rotations in degrees. Seeded from Random::game(), so runs replay.
TweenPtr shakePosition(Transform& transform, float seconds, glm::vec3 strength, int vibrato = 10,
                       float randomness = 90.0f, bool fadeOut = true);
TweenPtr shakeRotation(Transform& transform, float seconds, glm::vec3 strength, int vibrato = 10,
                       float randomness = 90.0f, bool fadeOut = true);
TweenPtr shakeScale(Transform& transform, float seconds, glm::vec3 strength, int vibrato = 10,
                    float randomness = 90.0f, bool fadeOut = true);
// A push towards punch that springs back and settles at the start value: vibrato half-swings, the
// swings back scaled by elasticity in [0, 1].
TweenPtr punchPosition(Transform& transform, glm::vec3 punch, float seconds, int vibrato = 10,
                       float elasticity = 1.0f);
TweenPtr punchRotation(Transform& transform, glm::vec3 punchDegrees, float seconds, int vibrato = 10,
                       float elasticity = 1.0f);
TweenPtr punchScale(Transform& transform, glm::vec3 punch, float seconds, int vibrato = 10,
                    float elasticity = 1.0f);

// A float from one value to another through a setter.
TweenPtr value(float from, float to, float seconds, std::function<void(float)> setter);

// The colour of a colour holder on an object (anything with colour() and setColour(Colour)): all of
// it, or only its alpha (fade).
TweenPtr colourOf(const WeakObject& target, std::function<Colour()> get, std::function<void(Colour)> set,
                  Colour to, bool alphaOnly, float seconds);
template <class Holder>
TweenPtr colour(Holder& holder, Colour to, float seconds) {
    return colourOf(
        WeakObject(holder.gameObject()), [&holder] { return holder.colour(); },
        [&holder](Colour c) { holder.setColour(c); }, to, false, seconds);
}
template <class Holder>
TweenPtr fade(Holder& holder, float alpha, float seconds) {
    return colourOf(
        WeakObject(holder.gameObject()), [&holder] { return holder.colour(); },
        [&holder](Colour c) { holder.setColour(c); }, Colour{0, 0, 0, alpha}, true, seconds);
}

std::shared_ptr<Sequence> sequence();

// Kill the running tweens of a target or with an id; the number killed.
int kill(const GameObject& target, bool complete = false);
int kill(std::string_view id, bool complete = false);
// Kill the running tweens whose target is the object or lies below it.
int killInTree(const GameObject& root, bool complete = false);
void killAll(bool complete = false);
// Tweens the runner steps (not counting those inside sequences).
[[nodiscard]] std::size_t activeCount();

}  // namespace tween
}  // namespace engine
