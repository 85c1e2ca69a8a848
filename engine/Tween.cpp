/*
 * Moves values over time: the factory functions in namespace tween build a tween and add it to the
 * runner's list, and the runner advances it from update(). A step goes through Tween::goTo, which
 * turns a time since the start into a loop and a progress, eases that progress and hands it to the
 * kind's apply(). Since goTo takes an absolute time, a frame step, seek, finish and a sequence
 * share one path. A sequence takes its tweens off the runner's list and calls goTo on them from
 * its own apply(). Stopping is a flag, active_; the runner or killWhere drops stopped tweens from
 * the list afterwards.
 */
#include "engine/Tween.h"

#include "engine/BlockStore.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Transform.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <numbers>

namespace engine {

/* THE RUNNER: steps the free tweens once per frame from a hidden object that survives loads. */

class TweenRunner final : public Component {
public:
    static TweenRunner& get();
    // Unlike get(), this never creates the runner, so killing or counting tweens with none around
    // makes no object.
    static TweenRunner* find();

    void add(const TweenPtr& tween) { tweens_.push_back(tween); }
    void update() override;
    std::vector<TweenPtr>& tweens() { return tweens_; }
    void onDestroy() override;

private:
    // Shared ownership: a tween plays on even if the caller drops the pointer it was given. The
    // order is that of creation, and tweens are stepped in it.
    std::vector<TweenPtr> tweens_;
};

namespace {
// The runner of the current engine; its object is hidden and survives loads.
WeakComponent<TweenRunner> gRunner;
}  // namespace

TweenRunner* TweenRunner::find() {
    return gRunner.get();
}

TweenRunner& TweenRunner::get() {
    if (TweenRunner* runner = gRunner.get()) {
        return *runner;
    }
    GameObject& object = GameObject::create("Tweens");
    object.setHidden(true);
    GameObject::dontDestroyOnLoad(object);
    TweenRunner& runner = object.addComponent<TweenRunner>();
    gRunner = WeakComponent<TweenRunner>(runner);
    return runner;
}

void TweenRunner::onDestroy() {
    // Object ids restart with each engine, so the handle must not outlive this one (there is one runner
    // at a time, and it is this one).
    gRunner.reset();
    // The engine is going (or the object was destroyed): the tweens go with it, uncompleted.
    for (const TweenPtr& tween : tweens_) {
        // Callers may still hold the pointer. With the flag cleared, isActive() tells them it is
        // over, and seek and finish do nothing.
        tween->active_ = false;
    }
    tweens_.clear();
}

void TweenRunner::update() {
    // Tweens made during the pass start next frame; killed ones are dropped after it.
    const std::size_t count = tweens_.size();
    // Both clocks are read once, so callbacks that change time during the pass do not give later
    // tweens a different step.
    const float scaled = Time::deltaTime();
    const float unscaled = Time::unscaledDeltaTime();
    // Callbacks can also shrink the list (a kill, or a tween placed in a sequence), so the index
    // is checked against the current size as well as the starting count.
    for (std::size_t i = 0; i < count && i < tweens_.size(); ++i) {
        // A copy of the pointer, not a reference: a callback may add to the list and reallocate
        // it, or erase this entry, while goTo is still running on the tween.
        const TweenPtr tween = tweens_[i];
        if (!tween->active_ || tween->paused_) {
            continue;
        }
        // A paused tween never gets here, so its elapsed time stands still and it resumes where it
        // was.
        tween->elapsed_ += tween->unscaled_ ? unscaled : scaled;
        try {
            // An exception from a setter or callback ends that one tween; the rest of the list is
            // still stepped.
            if (!tween->goTo(tween->elapsed_)) {
                tween->active_ = false;
            }
        } catch (const std::exception& e) {
            Log::error("A tween failed and was stopped: {}", e.what());
            tween->active_ = false;
        }
    }
    std::erase_if(tweens_, [](const TweenPtr& tween) { return !tween->active_; });
}

/* TWEEN */

Tween::Tween(float duration) : duration_(std::max(0.0f, duration)) {}

Tween& Tween::setEase(Ease ease) {
    ease_ = ease;
    // goTo prefers a curve whenever one is set, so it has to be cleared for the named ease to take
    // effect.
    easeCurve_.reset();
    return *this;
}

Tween& Tween::setEase(Curve curve) {
    easeCurve_ = std::move(curve);
    return *this;
}

Tween& Tween::setDelay(float seconds) {
    delay_ = std::max(0.0f, seconds);
    return *this;
}

Tween& Tween::setLoops(int loops, LoopType type) {
    // Zero counts as one loop; negative values are kept and mean endless.
    loops_ = loops == 0 ? 1 : loops;
    loopType_ = type;
    return *this;
}

Tween& Tween::setUnscaled(bool unscaled) {
    unscaled_ = unscaled;
    return *this;
}

Tween& Tween::setId(std::string id) {
    id_ = std::move(id);
    return *this;
}

Tween& Tween::setTarget(const GameObject& target) {
    target_ = WeakObject(target);
    // Tells a tween that was never given a target from one whose target is gone; goTo tests the
    // handle only when this is set.
    hasTarget_ = true;
    return *this;
}

Tween& Tween::onComplete(std::function<void()> callback) {
    onComplete_ = std::move(callback);
    return *this;
}

Tween& Tween::onUpdate(std::function<void()> callback) {
    onUpdate_ = std::move(callback);
    return *this;
}

float Tween::fullDuration() const {
    if (loops_ < 0) {
        return std::numeric_limits<float>::infinity();
    }
    // The delay counts once: delay 0.5, duration 2 and 3 loops give 6.5 seconds.
    return delay_ + duration_ * static_cast<float>(loops_);
}

// Steps may skip ahead or, inside a looping sequence, go back, because the value is worked out
// from the time alone. The order matters: the target check comes before begin() and apply(), which
// may use the target's object.
bool Tween::goTo(float time) {
    if (!active_) {
        return false;
    }
    if (hasTarget_ && target_.gone()) {
        active_ = false;  // its object is gone: stop without touching it
        return false;
    }
    // Waiting applies only before the start. Once started, a time inside the delay falls through
    // and t becomes 0, which puts the value back at its start when a sequence loops.
    if (time < delay_ && !started_) {
        return true;
    }
    if (!started_) {
        started_ = true;
        // Start values are read here rather than at creation, so they include whatever moved the
        // object during the delay or earlier in a sequence.
        begin();
    }
    const float t = std::max(0.0f, time - delay_);
    float progress = 1.0f;
    bool ended = false;
    long loop = 0;
    if (duration_ > 0.0f) {
        // With duration 2 and t = 3.5, loop is 1 and local is 1.5, so progress is 0.75; under Yoyo
        // that odd loop is mirrored to 0.25.
        loop = static_cast<long>(std::floor(t / duration_));
        float local = t - static_cast<float>(loop) * duration_;
        // The end is the full last loop, not the start of one more: with duration 2, 3 loops and t
        // = 6, loop would be 3 and local 0, so they become 2 and 2, giving progress 1.
        if (loops_ >= 0 && loop >= loops_) {
            loop = loops_ - 1;
            local = duration_;
            ended = true;
        }
        progress = local / duration_;
    } else {
        // Nothing to divide by: progress stays 1, and a finite tween ends on its first step. The
        // last loop's index is still needed for Yoyo, where an even number of loops ends back at
        // the start value.
        loop = loops_ >= 0 ? loops_ - 1 : 0;
        ended = loops_ >= 0;
    }
    if (loopType_ == LoopType::Yoyo && loop % 2 == 1) {
        progress = 1.0f - progress;
    }
    apply(easeCurve_ ? easeCurve_->evaluate(progress) : ease(ease_, progress));
    if (onUpdate_) {
        onUpdate_();
    }
    // goTo can be called at or past the end again and again, as a sequence does with its finished
    // tweens. completed_ is not cleared, so onComplete fires once, even when the sequence around
    // it loops.
    if (ended && !completed_) {
        completed_ = true;
        if (onComplete_) {
            onComplete_();
        }
    }
    // A tween in a sequence does not report its end as a stop: it must stay active so that a
    // looping sequence can set it back and play it again.
    return !(ended && !owned_);
}

// Jumps to the end through goTo, so a tween still in its delay reads its start value first and
// then takes its end value.
void Tween::finish() {
    if (!active_) {
        return;
    }
    float end = fullDuration();
    if (std::isinf(end)) {
        // The end of the current loop.
        const float loopTime = std::max(0.0f, elapsed_ - delay_);
        // Whole loops played so far. With duration 2, no delay and 5 seconds elapsed this is 2, so
        // end lies just under 6, within the third loop rather than at the start of a fourth.
        const float loopsDone = duration_ > 0.0f ? std::floor(loopTime / duration_) : 0.0f;
        end = delay_ + (loopsDone + 1.0f) * duration_ - 1e-6f;
        goTo(end);
        // goTo never sees an endless tween as ended, so its callback has to be called here.
        if (onComplete_) {
            onComplete_();
        }
        return;
    }
    goTo(end);
}

// finish() must run before active_ is cleared, since it does nothing on a stopped tween. The tween
// stays in the runner's list until the next clean-up there.
void Tween::kill(bool complete) {
    if (complete) {
        const bool wasOwned = owned_;
        owned_ = true;  // keeps goTo from reporting the end as a stop before the callbacks ran
        finish();
        owned_ = wasOwned;
    }
    active_ = false;
}

// Forward only: a time at or before the elapsed one is ignored. There is a single goTo call, so
// onUpdate runs at most once however far the jump.
void Tween::seek(float time) {
    if (!active_ || time <= elapsed_) {
        return;
    }
    elapsed_ = time;
    if (!goTo(elapsed_) && !owned_) {
        active_ = false;  // played to its end
    }
}

/* SEQUENCE */

Sequence::Sequence() : Tween(0.0f) {
    // apply() turns progress straight into sequence time, so any other ease speeds up and slows
    // down the tweens and callbacks inside.
    setEase(Ease::Linear);
}

// All checks come before the first change, so a refused tween leaves both it and the sequence as
// they were. The tween's full duration is read here: set its delay and loops, or fill a nested
// sequence, before placing it, as later changes do not move what follows.
void Sequence::place(float at, const TweenPtr& tween) {
    if (!tween || tween.get() == this) {
        throw std::invalid_argument("a sequence takes another tween");
    }
    if (tween->loops_ < 0) {
        throw std::invalid_argument("a tween that loops forever cannot be placed in a sequence");
    }
    if (tween->owned_) {
        throw std::invalid_argument("the tween is in a sequence already");
    }
    if (tween->started_) {
        throw std::invalid_argument("the tween has started already");
    }
    tween->owned_ = true;
    // A new tween is in the runner's list already; left there it would be stepped by both the
    // runner and the sequence.
    if (TweenRunner* runner = TweenRunner::find()) {
        std::erase(runner->tweens(), tween);
    }
    tweens_.push_back({at, tween});
    // Appending 2 seconds gives start 0 and end 2; joining 3 seconds keeps start 0 and moves the
    // end to 3; appending 1 second then starts at 3 and ends at 4.
    lastStart_ = at;
    end_ = std::max(end_, at + tween->fullDuration());
    // duration_ has to follow end_: goTo divides by the one to get progress, and apply()
    // multiplies by the other to get the time back.
    duration_ = end_;
}

Sequence& Sequence::append(const TweenPtr& tween) {
    place(end_, tween);
    return *this;
}

Sequence& Sequence::join(const TweenPtr& tween) {
    // Intervals and callbacks leave lastStart_ alone, so a join after appendInterval still starts
    // with the last placed tween, not after the gap.
    place(lastStart_, tween);
    return *this;
}

Sequence& Sequence::insert(float at, const TweenPtr& tween) {
    place(std::max(0.0f, at), tween);
    return *this;
}

Sequence& Sequence::appendInterval(float seconds) {
    end_ += std::max(0.0f, seconds);
    duration_ = end_;
    return *this;
}

Sequence& Sequence::appendCallback(std::function<void()> callback) {
    return insertCallback(end_, std::move(callback));
}

Sequence& Sequence::insertCallback(float at, std::function<void()> callback) {
    callbacks_.push_back({std::max(0.0f, at), std::move(callback)});
    // A callback beyond the last tween lengthens the sequence; otherwise the play head would not
    // reach it.
    end_ = std::max(end_, at);
    duration_ = end_;
    return *this;
}

// Sets the placed tweens by goTo in the order they were placed, so where two drive the same value
// the later one wins. Their own elapsed() does not advance, as the sequence keeps the time.
void Sequence::apply(float p) {
    const float time = p * end_;
    for (const Placed& placed : tweens_) {
        const float local = time - placed.start;
        // A tween not yet reached is left alone, so that it reads its start value when its turn
        // comes. For start 1 and full duration 2, time 0.5 skips it, while time 4 gives local 3,
        // clamped to 2, so a large step still leaves it at its end.
        if (local >= 0.0f || placed.tween->started_) {
            placed.tween->goTo(std::clamp(local, 0.0f, placed.tween->fullDuration()));
        }
    }
    // Callbacks fire when the play head passes them forwards (a new loop starts the head again).
    if (time < played_) {
        played_ = -1.0f;
    }
    for (const Callback& callback : callbacks_) {
        // The range excludes the last step's time and includes this one, so a callback exactly on
        // a step fires once. played_ starts at -1 so that a callback at time 0 fires too.
        if (callback.at > played_ && callback.at <= time) {
            callback.call();
        }
    }
    played_ = time;
}

/* KINDS */

namespace {

// A tween of a transform, stopped once the transform's object is gone.
class TransformTween : public Tween {
public:
    TransformTween(Transform& transform, float seconds) : Tween(seconds), transform_(transform) {
        // This tie is what makes goTo stop before begin() or apply() when the object is gone.
        setTarget(transform.gameObject());
    }

protected:
    // Not checked for null: call it only from begin() and apply(), which goTo reaches after
    // testing the target, and keep the target on the transform's own object.
    Transform& transform() { return *transform_.get(); }

private:
    WeakComponent<Transform> transform_;
};

// Scale is the local scale. Rotation means world rotation in ToTween but local rotation in
// OffsetTween.
enum class Channel { Position, LocalPosition, Scale, Rotation };

// Blends from the value found at the start to a fixed end. An ease that overshoots carries it past
// the end: from 0 to 10, p = 1.1 gives 11.
class ToTween final : public TransformTween {
public:
    ToTween(Transform& transform, Channel channel, glm::vec3 to, float seconds)
        : TransformTween(transform, seconds), channel_(channel), to_(to) {}

protected:
    void begin() override {
        Transform& t = transform();
        switch (channel_) {
            case Channel::Position:
                from_ = t.position();
                break;
            case Channel::LocalPosition:
                from_ = t.localPosition();
                break;
            case Channel::Scale:
                from_ = t.localScale();
                break;
            case Channel::Rotation:
                fromRotation_ = t.rotation();
                // Converted once here, so the steps only blend two quaternions.
                toRotation_ = Transform::fromEulerDegrees(to_);
                break;
        }
    }
    void apply(float p) override {
        Transform& t = transform();
        // Serves the three vector channels; the rotation case ignores it.
        const glm::vec3 value = from_ + (to_ - from_) * p;
        switch (channel_) {
            case Channel::Position:
                t.setPosition(value);
                break;
            case Channel::LocalPosition:
                t.setLocalPosition(value);
                break;
            case Channel::Scale:
                t.setLocalScale(value);
                break;
            case Channel::Rotation:
                // slerp takes the shorter arc, so a turn from 0 to 350 degrees goes 10 degrees
                // backwards.
                t.setRotation(glm::slerp(fromRotation_, toRotation_, p));
                break;
        }
    }

private:
    Channel channel_;
    glm::vec3 to_;
    glm::vec3 from_{0.0f};
    glm::quat fromRotation_{1, 0, 0, 0};
    glm::quat toRotation_{1, 0, 0, 0};
};

// Shakes and punches: an offset over time added to the start value of a channel.
class OffsetTween final : public TransformTween {
public:
    using Offset = std::function<glm::vec3(float p)>;
    OffsetTween(Transform& transform, Channel channel, float seconds, Offset offset)
        : TransformTween(transform, seconds), channel_(channel), offset_(std::move(offset)) {
        // The offset function already shapes the motion over time; another ease would bunch up its
        // swings.
        setEase(Ease::Linear);
    }

protected:
    void begin() override {
        Transform& t = transform();
        // Needed for positions and scales; for a rotation baseRotation_ is the one used.
        baseVector_ = channel_ == Channel::Scale ? t.localScale() : t.localPosition();
        baseRotation_ = t.localRotation();
    }
    void apply(float p) override {
        Transform& t = transform();
        const glm::vec3 offset = offset_(p);
        switch (channel_) {
            case Channel::Scale:
                // Added to the captured start, not the current value, so offsets do not pile up
                // and an offset of 0 restores the start. While it runs, other changes to the same
                // channel are overwritten.
                t.setLocalScale(baseVector_ + offset);
                break;
            case Channel::Rotation:
                // With the offset on the right, it turns about the object's own axes as they stood
                // at the start.
                t.setLocalRotation(baseRotation_ * Transform::fromEulerDegrees(offset));
                break;
            default:
                t.setLocalPosition(baseVector_ + offset);
                break;
        }
    }

private:
    Channel channel_;
    Offset offset_;
    glm::vec3 baseVector_{0.0f};
    glm::quat baseRotation_{1, 0, 0, 0};
};

// Has no target by default, so whatever the setter refers to must outlive the tween, unless
// setTarget ties it to the object concerned.
class ValueTween final : public Tween {
public:
    ValueTween(float from, float to, float seconds, std::function<void(float)> setter)
        : Tween(seconds), from_(from), to_(to), setter_(std::move(setter)) {}

protected:
    void apply(float p) override { setter_(from_ + (to_ - from_) * p); }

private:
    float from_;
    float to_;
    std::function<void(float)> setter_;
};

// get_ and set_ may refer to a component of the target, as those made by colour() and fade() do,
// so the target is set to stop the tween before they are called on an object that is gone.
class ColourTween final : public Tween {
public:
    ColourTween(const WeakObject& target, std::function<Colour()> get, std::function<void(Colour)> set,
                Colour to, bool alphaOnly, float seconds)
        : Tween(seconds), get_(std::move(get)), set_(std::move(set)), to_(to), alphaOnly_(alphaOnly) {
        if (GameObject* object = target.get()) {
            setTarget(*object);
        }
    }

protected:
    void begin() override { from_ = get_(); }
    void apply(float p) override {
        if (alphaOnly_) {
            // The colour is read afresh at each step and only its alpha replaced, so changes made
            // elsewhere to red, green and blue survive a fade.
            Colour now = get_();
            now.a = from_.a + (to_.a - from_.a) * p;
            set_(now);
        } else {
            set_(Colour::lerp(from_, to_, p));
        }
    }

private:
    std::function<Colour()> get_;
    std::function<void(Colour)> set_;
    Colour to_;
    Colour from_;
    bool alphaOnly_;
};

// Creates the runner if there is none yet.
TweenPtr started(TweenPtr tween) {
    TweenRunner::get().add(tween);
    return tween;
}

TweenPtr to(Transform& transform, Channel channel, glm::vec3 target, float seconds) {
    return started(makeRecycled<ToTween>(transform, channel, target, seconds));
}

// Shake offsets: a zig-zag through vibrato-per-second points, each turned from the last by 180 degrees
// give or take the randomness, shrinking to nothing when fading out; it starts and ends at 0.
OffsetTween::Offset shakeOffsets(float seconds, glm::vec3 strength, int vibrato, float randomness,
                                 bool fadeOut) {
    // One number is drawn from the game's generator as a seed, so a shake advances it by the same
    // amount however many points it has.
    Random random(Random::game().next());
    // 10 per second over 0.5 seconds gives 5 points. At least 2 are needed for one point between
    // the two resting ends to move.
    const int points = std::max(2, static_cast<int>(std::lround(static_cast<float>(vibrato) * seconds)));
    // One entry more than points; the loop below skips the first and last, which stay 0 and so
    // begin and end the shake at the start value.
    std::vector<glm::vec3> offsets(static_cast<std::size_t>(points) + 1, glm::vec3(0.0f));
    float angle = random.range(0.0f, 360.0f);
    for (int i = 1; i < points; ++i) {
        // With 5 points the factor falls from 0.8 at the first moved point to 0.2 at the last.
        const float fade = fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(points) : 1.0f;
        angle += 180.0f + random.range(-randomness, randomness);
        const float radians = angle * std::numbers::pi_v<float> / 180.0f;
        const float depth = random.range(-1.0f, 1.0f);
        offsets[static_cast<std::size_t>(i)] =
            glm::vec3(std::cos(radians) * strength.x, std::sin(radians) * strength.y, depth * strength.z) *
            fade;
    }
    return [offsets = std::move(offsets), points](float p) {
        const float at = std::clamp(p, 0.0f, 1.0f) * static_cast<float>(points);
        // Halfway through 5 points at is 2.5, which blends entries 2 and 3 evenly. At p = 1 the
        // index is held at 4 with f = 1, so i + 1 stays inside the list and the result is the
        // final 0.
        const auto i = std::min(static_cast<std::size_t>(at), static_cast<std::size_t>(points) - 1);
        const float f = at - static_cast<float>(i);
        return offsets[i] + (offsets[i + 1] - offsets[i]) * f;
    };
}

OffsetTween::Offset punchOffsets(glm::vec3 punch, int vibrato, float elasticity) {
    const float swings = static_cast<float>(std::max(1, vibrato));
    const float back = std::clamp(elasticity, 0.0f, 1.0f);
    return [punch, swings, back](float p) {
        // One half-wave per swing: with 2 swings, p = 0.25 gives 1 and p = 0.75 gives -1, which
        // elasticity then scales. At elasticity 0 it never passes behind the start value.
        float wave = std::sin(std::numbers::pi_v<float> * swings * p);
        if (wave < 0.0f) {
            wave *= back;
        }
        // The falling factor brings the offset to 0 at p = 1; in the case above the first peak is
        // 0.75 of the punch.
        return punch * wave * (1.0f - p);
    };
}

}  // namespace

namespace tween {

TweenPtr move(Transform& transform, glm::vec3 target, float seconds) {
    return to(transform, Channel::Position, target, seconds);
}

TweenPtr moveLocal(Transform& transform, glm::vec3 target, float seconds) {
    return to(transform, Channel::LocalPosition, target, seconds);
}

TweenPtr scale(Transform& transform, glm::vec3 target, float seconds) {
    return to(transform, Channel::Scale, target, seconds);
}

TweenPtr rotate(Transform& transform, glm::vec3 toDegrees, float seconds) {
    return to(transform, Channel::Rotation, toDegrees, seconds);
}

// seconds is used twice, as the tween's length and to work out the number of points, so both must
// get the same value. The path is drawn now, not when the tween starts.
TweenPtr shakePosition(Transform& transform, float seconds, glm::vec3 strength, int vibrato, float randomness,
                       bool fadeOut) {
    return started(makeRecycled<OffsetTween>(transform, Channel::LocalPosition, seconds,
                                             shakeOffsets(seconds, strength, vibrato, randomness, fadeOut)));
}

TweenPtr shakeRotation(Transform& transform, float seconds, glm::vec3 strength, int vibrato, float randomness,
                       bool fadeOut) {
    // Here the offsets are Euler angles in degrees, turned into a quaternion at each step.
    return started(makeRecycled<OffsetTween>(transform, Channel::Rotation, seconds,
                                             shakeOffsets(seconds, strength, vibrato, randomness, fadeOut)));
}

TweenPtr shakeScale(Transform& transform, float seconds, glm::vec3 strength, int vibrato, float randomness,
                    bool fadeOut) {
    return started(makeRecycled<OffsetTween>(transform, Channel::Scale, seconds,
                                             shakeOffsets(seconds, strength, vibrato, randomness, fadeOut)));
}

TweenPtr punchPosition(Transform& transform, glm::vec3 punch, float seconds, int vibrato, float elasticity) {
    return started(makeRecycled<OffsetTween>(transform, Channel::LocalPosition, seconds,
                                             punchOffsets(punch, vibrato, elasticity)));
}

TweenPtr punchRotation(Transform& transform, glm::vec3 punchDegrees, float seconds, int vibrato,
                       float elasticity) {
    return started(makeRecycled<OffsetTween>(transform, Channel::Rotation, seconds,
                                             punchOffsets(punchDegrees, vibrato, elasticity)));
}

TweenPtr punchScale(Transform& transform, glm::vec3 punch, float seconds, int vibrato, float elasticity) {
    return started(makeRecycled<OffsetTween>(transform, Channel::Scale, seconds,
                                             punchOffsets(punch, vibrato, elasticity)));
}

TweenPtr value(float from, float to, float seconds, std::function<void(float)> setter) {
    return started(makeRecycled<ValueTween>(from, to, seconds, std::move(setter)));
}

// The shared end of the colour() and fade() templates, which wrap a holder's accessors so that one
// tween class serves all holder types.
TweenPtr colourOf(const WeakObject& target, std::function<Colour()> get, std::function<void(Colour)> set,
                  Colour to, bool alphaOnly, float seconds) {
    return started(makeRecycled<ColourTween>(target, std::move(get), std::move(set), to, alphaOnly, seconds));
}

// Registered here rather than through started(), which would return a plain TweenPtr. Fill it
// before the runner's next update: while empty it has zero length, so its first step would end it
// and drop it from the list.
std::shared_ptr<Sequence> sequence() {
    auto made = makeRecycled<Sequence>();
    TweenRunner::get().add(made);
    return made;
}

namespace {
// Looks through the runner's list, which does not hold tweens placed in a sequence: those stop
// with their sequence, not through their own target or id.
template <class Match>
int killWhere(Match match, bool complete) {
    TweenRunner* runner = TweenRunner::find();
    if (runner == nullptr) {
        return 0;
    }
    const auto matching = [&match](const TweenPtr& tween) { return tween->isActive() && match(*tween); };
    if (std::none_of(runner->tweens().begin(), runner->tweens().end(), matching)) {
        return 0;  // the common case, without the copy below
    }
    int killed = 0;
    // A copy: completing one may start or kill others.
    const std::vector<TweenPtr> tweens = runner->tweens();
    for (const TweenPtr& tween : tweens) {
        // Tested again because completing an earlier tween in the copy may have stopped this one,
        // which must not be counted or completed twice.
        if (tween->isActive() && match(*tween)) {
            tween->kill(complete);
            ++killed;
        }
    }
    std::erase_if(runner->tweens(), [](const TweenPtr& tween) { return !tween->isActive(); });
    return killed;
}
}  // namespace

int kill(const GameObject& target, bool complete) {
    const WeakObject wanted(target);
    return killWhere([&](const Tween& tween) { return tween.target() == wanted; }, complete);
}

// Climbs from each tween's target through its parents until it meets root or runs out. A tween
// without a living target does not match.
int killInTree(const GameObject& root, bool complete) {
    const Transform* top = &root.transform();
    return killWhere(
        [top](const Tween& tween) {
            const GameObject* target = tween.target().get();
            for (const Transform* t = target != nullptr ? &target->transform() : nullptr; t != nullptr;
                 t = t->parent()) {
                if (t == top) {
                    return true;
                }
            }
            return false;
        },
        complete);
}

int kill(std::string_view id, bool complete) {
    return killWhere([&](const Tween& tween) { return tween.id() == id; }, complete);
}

void killAll(bool complete) {
    killWhere([](const Tween&) { return true; }, complete);
}

std::size_t activeCount() {
    TweenRunner* runner = TweenRunner::find();
    if (runner == nullptr) {
        return 0;
    }
    // Counted rather than taken from the list's size, since stopped tweens can linger until the
    // next clean-up. Paused ones count as active.
    return static_cast<std::size_t>(std::count_if(runner->tweens().begin(), runner->tweens().end(),
                                                  [](const TweenPtr& tween) { return tween->isActive(); }));
}

}  // namespace tween
}  // namespace engine
