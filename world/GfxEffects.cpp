/*
 * Animates graphics by changing their own renderers or transform, with random values so that
 * copies do not move in step. The flasher runs as a routine tied to enabling and disabling, while
 * the others advance a little each frame. The rotator and mover draw their speed once in awake and
 * keep it; the tilting one needs start to record a position before its first late update.
 */
#include "world/GfxEffects.h"

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Routine.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>

namespace game {

void GfxFlasher::awake() {
    // The fallback looks at this list alone, so the object's own renderer is added even when
    // spriteRenderers has entries.
    if (renderers.empty()) {
        if (auto* own = gameObject().getComponent<engine::Renderer>()) {
            renderers.push_back(own);
        }
    }
}

void GfxFlasher::show(bool shown) {
    for (const auto& weak : renderers) {
        if (engine::Renderer* r = weak.get()) {
            r->setEnabled(shown);
        }
    }
    for (const auto& weak : spriteRenderers) {
        if (engine::SpriteRenderer* s = weak.get()) {
            // The alpha is set outright, not scaled: a sprite comes back at 1 whatever alpha it
            // had before.
            s->setColor(s->color().withAlpha(shown ? OriginalColorAlpha : FlashColorAlpha));
        }
    }
}

// The flicker starts again at every enable and its object is shown whole when disabled, so a pooled
// graphic put away in the middle of a flash does not stay hidden for good.
void GfxFlasher::onEnable() {
    routine_ = startRoutine([](GfxFlasher* self) -> engine::Routine {
        engine::Random& random = engine::Random::game();
        while (true) {
            co_await engine::WaitSeconds{random.range(self->minFlashTime, self->maxFlashTime)};
            // The upper bound is exclusive, so + 1 lets maxFlashesCount itself be drawn: the
            // defaults give one or two flashes, a burst of at most 2 x (0.05 + 0.01) = 0.12 s.
            const int n = random.range(self->minFlashesCount, self->maxFlashesCount + 1);
            for (int i = 0; i < n; ++i) {
                ++self->flashes_;
                self->show(false);
                co_await engine::WaitSeconds{random.range(self->minFlashDuration, self->maxFlashDuration)};
                self->show(true);
                co_await engine::WaitSeconds{
                    random.range(self->minPauseBetweenFlashesDuration, self->maxPauseBetweenFlashesDuration)};
            }
        }
    }(this));
}

void GfxFlasher::onDisable() {
    // Stopped before showing, so that the routine cannot hide the graphic again.
    stopRoutine(routine_);
    show(true);
}

void GfxRotator::awake() {
    engine::Random& random = engine::Random::game();
    speed_ = random.range(minSpeed, maxSpeed);
    // A nonzero direction is used as a factor, not just a sign: -1 reverses the spin and 2 would
    // double its speed.
    modifiedDirection_ =
        direction != 0 ? static_cast<float>(direction) : (random.range(0, 2) == 0 ? -1.0f : 1.0f);
}

void GfxRotator::update() {
    if (!isEnabled) {
        return;
    }
    const float degrees = speed_ * modifiedDirection_ * engine::Time::smoothDeltaTime();
    // Normalizing makes the axis length irrelevant to the speed, but the vector must not be zero.
    // At 180 degrees per second a frame of 1/60 s turns 3 degrees.
    const glm::quat turn = glm::angleAxis(glm::radians(degrees), glm::normalize(rotationVector));
    // Multiplying on the right turns about the object's own axis, as already rotated.
    transform().setLocalRotation(transform().localRotation() * turn);
}

void GfxMover::awake() {
    engine::Random& random = engine::Random::game();
    speed_ = random.range(minSpeed, maxSpeed);
    isPositiveDirection_ = random.range(0, 2) == 1;
    // Starts at a random point on the line between the two ends, so copies are spread out from the
    // first frame.
    transform().setLocalPosition(minPosition + (maxPosition - minPosition) * random.range(0.0f, 1.0f));
}

void GfxMover::update() {
    const glm::vec3 target = isPositiveDirection_ ? maxPosition : minPosition;
    const glm::vec3 at = transform().localPosition();
    const glm::vec3 toTarget = target - at;
    const float step = speed_ * engine::Time::smoothDeltaTime();
    const float distance = glm::length(toTarget);
    // Landing exactly on the target prevents overshoot, and also avoids dividing by zero when the
    // object is already there, as when both ends are equal.
    const glm::vec3 next = distance <= step ? target : at + toTarget / distance * step;
    transform().setLocalPosition(next);
    if (glm::length(target - next) < 1e-5f) {
        isPositiveDirection_ = !isPositiveDirection_;
    }
}

void SpeedBasedRotator::start() {
    previousPosition_ = transform().position();
    started_ = true;
}

void SpeedBasedRotator::lateUpdate() {
    // Without a recorded position, the whole distance from the origin would count as one frame's
    // move.
    if (!started_) {
        return;
    }
    const glm::vec3 position = transform().position();
    const glm::vec3 d = position - previousPosition_;
    const glm::quat target =
        engine::Transform::fromEulerDegrees({TILT_AMOUNT * d.x, TILT_AMOUNT * d.y, 0.0f});
    // At 1/60 s the tilt covers half of the remaining turn; from 1/30 s upward the clamp makes it
    // reach the target without passing it.
    const float t = std::clamp(TILT_SPEED * engine::Time::smoothDeltaTime(), 0.0f, 1.0f);
    // This sets the world rotation, so a parent's turn does not add to the tilt.
    transform().setRotation(glm::slerp(transform().rotation(), target, t));
    previousPosition_ = position;
}

void GfxFlasher::registerType(engine::TypeRegistry& types) {
    // The two renderer lists are not registered as fields; awake fills the first one if it is
    // still empty.
    types.component<GfxFlasher>("GfxFlasher")
        .field("minFlashTime", &GfxFlasher::minFlashTime)
        .field("maxFlashTime", &GfxFlasher::maxFlashTime)
        .field("minFlashesCount", &GfxFlasher::minFlashesCount)
        .field("maxFlashesCount", &GfxFlasher::maxFlashesCount)
        .field("minFlashDuration", &GfxFlasher::minFlashDuration)
        .field("maxFlashDuration", &GfxFlasher::maxFlashDuration)
        .field("minPauseBetweenFlashesDuration", &GfxFlasher::minPauseBetweenFlashesDuration)
        .field("maxPauseBetweenFlashesDuration", &GfxFlasher::maxPauseBetweenFlashesDuration);
}

void GfxRotator::registerType(engine::TypeRegistry& types) {
    types.component<GfxRotator>("GfxRotator")
        .field("minSpeed", &GfxRotator::minSpeed)
        .field("maxSpeed", &GfxRotator::maxSpeed)
        .field("direction", &GfxRotator::direction)
        .field("rotationVector", &GfxRotator::rotationVector)
        .field("isEnabled", &GfxRotator::isEnabled);
}

void SpeedBasedRotator::registerType(engine::TypeRegistry& types) {
    types.component<SpeedBasedRotator>("SpeedBasedRotator");
}

void GfxMover::registerType(engine::TypeRegistry& types) {
    types.component<GfxMover>("GfxMover")
        .field("minSpeed", &GfxMover::minSpeed)
        .field("maxSpeed", &GfxMover::maxSpeed)
        .field("minPosition", &GfxMover::minPosition)
        .field("maxPosition", &GfxMover::maxPosition);
}

}  // namespace game
