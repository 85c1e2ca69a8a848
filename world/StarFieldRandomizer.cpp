/*
 * Animates the particles of a star field in two independent ways, both by copying the live
 * particles out, changing them and writing them back. The twinkling half runs on routines: one
 * records the starting sizes and then launches two endless ones, of which the first adds stars to
 * a set at random times and the second advances that set each frame. The scrolling half runs on
 * camera events between enabling and disabling, and turns the camera's vertical steps into shifts
 * of the stars.
 */
#include "world/StarFieldRandomizer.h"

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/Routine.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "run/EventsController.h"

#include <cmath>

namespace game {

StarFieldRandomizer::StarParticle::StarParticle(int index, float originalSize, float minDuration,
                                                float maxDuration)
    : Index(index), OriginalSize(originalSize) {
    const float d = engine::Random::game().range(minDuration, maxDuration);
    // Speed is the share of a twinkle done per second, so a duration of 0.5 s gives 2. A duration
    // of zero or less gives 1000, which ends the twinkle after about a millisecond instead of
    // dividing by zero.
    ShineSpeed = d > 0.0f ? 1.0f / d : 1000.0f;
}

void StarFieldRandomizer::start() {
    ps_ = gameObject().getComponent<engine::ParticleSystem>();
    if (ps_ == nullptr) {
        return;
    }
    // The object is passed as a parameter, not captured: a coroutine keeps its parameters in its
    // own frame, while captures would die with the temporary lambda.
    startRoutine([](StarFieldRandomizer* self) -> engine::Routine {
        const auto size = static_cast<std::size_t>(std::max(self->ps_->maxParticles, 0));
        self->particles_.resize(size);
        self->particleStartSizes_.assign(size, 0.0f);
        co_await engine::WaitFrame{};
        // Sizes are recorded before the first twinkle starts, so a twinkle grows from the recorded
        // size and not from one already enlarged.
        const int live = self->ps_->getParticles(self->particles_);
        for (int i = 0; i < live && static_cast<std::size_t>(i) < size; ++i) {
            self->particleStartSizes_[static_cast<std::size_t>(i)] =
                self->particles_[static_cast<std::size_t>(i)].startSize;
        }
        // New twinkles at random intervals.
        self->startRoutine([](StarFieldRandomizer* s) -> engine::Routine {
            while (true) {
                co_await engine::WaitSeconds{engine::Random::game().range(s->minShineTime, s->maxShineTime)};
                const int count = s->ps_->particleCount();
                if (count > 0) {
                    s->shine(engine::Random::game().range(0, count));
                }
            }
        }(self));
        // The twinkles themselves, every frame.
        self->startRoutine([](StarFieldRandomizer* s) -> engine::Routine {
            while (true) {
                s->shineStep();
                co_await engine::WaitFrame{};
            }
        }(self));
    }(this));
}

void StarFieldRandomizer::shine(int index) {
    // Until the sizes are recorded the list is empty or holds zeros; an index outside it is
    // ignored.
    if (index < 0 || static_cast<std::size_t>(index) >= particleStartSizes_.size()) {
        return;
    }
    // Stars compare equal by index, so inserting one that twinkles already changes nothing and its
    // progress runs on.
    shiningStars_.insert(StarParticle(index, particleStartSizes_[static_cast<std::size_t>(index)],
                                      minShineDuration, maxShineDuration));
}

void StarFieldRandomizer::shineStep() {
    if (shiningStars_.empty() || ps_ == nullptr) {
        return;
    }
    const int live = ps_->getParticles(particles_);
    const float dt = engine::Time::smoothDeltaTime();
    for (auto it = shiningStars_.begin(); it != shiningStars_.end();) {
        // The set orders by index alone, so progress can be changed in place.
        auto& star = const_cast<StarParticle&>(*it);
        star.NormDistance += star.ShineSpeed * dt;
        const float o = star.OriginalSize;
        const float peak = o * shineSizeMultiplier;
        float size = o;
        if (star.NormDistance <= 0.5f) {
            // Size rises in a straight line to the peak at 0.5 and falls back by 1. With size 1
            // and multiplier 2, progress 0.25 gives 1.5, 0.5 gives 2 and 0.75 gives 1.5 again.
            size = o + (peak - o) * 2.0f * star.NormDistance;
        } else if (star.NormDistance <= 1.0f) {
            size = peak + (o - peak) * 2.0f * (star.NormDistance - 0.5f);
        }
        // The field may hold fewer live particles than when the star was picked, so the index is
        // checked again.
        if (star.Index < live && star.NormDistance <= 1.0f) {
            particles_[static_cast<std::size_t>(star.Index)].startSize = size;
        }
        // Erasing returns the next element, which keeps the loop valid while finished stars leave
        // the set.
        it = star.NormDistance > 1.0f ? shiningStars_.erase(it) : std::next(it);
    }
    ps_->setParticles(particles_, live);
}

void StarFieldRandomizer::registerType(engine::TypeRegistry& types) {
    types.component<StarFieldRandomizer>("StarFieldRandomizer")
        .field("minShineTime", &StarFieldRandomizer::minShineTime)
        .field("maxShineTime", &StarFieldRandomizer::maxShineTime)
        .field("minShineDuration", &StarFieldRandomizer::minShineDuration)
        .field("maxShineDuration", &StarFieldRandomizer::maxShineDuration)
        .field("shineSizeMultiplier", &StarFieldRandomizer::shineSizeMultiplier);
}

void StarFieldScroller::onEnable() {
    ps_ = gameObject().getComponent<engine::ParticleSystem>();
    // Forgetting the last position makes the first update after enabling only record the camera,
    // so movement made while disabled causes no jump.
    hasLastCamera_ = false;
    EventsController::OnCameraPositionUpdated.add(this, &StarFieldScroller::onCameraPositionUpdated);
}

void StarFieldScroller::onDisable() {
    EventsController::OnCameraPositionUpdated.remove(this, &StarFieldScroller::onCameraPositionUpdated);
}

void StarFieldScroller::onCameraPositionUpdated(bool /*hasCameraPositionChanged*/) {
    const engine::Camera* camera = engine::Camera::main();
    if (camera == nullptr) {
        return;
    }
    const glm::vec3 at = camera->transform().position();
    if (hasLastCamera_) {
        // A camera climb of 10 at factor 0.15 lowers the stars by 1.5.
        scrollBy((at.y - lastCamera_.y) * scrollFactor);
    }
    lastCamera_ = at;
    hasLastCamera_ = true;
}

void StarFieldScroller::scrollBy(float dy) {
    if (ps_ == nullptr || dy == 0.0f) {
        return;
    }
    const int live = ps_->getParticles(particles_);
    const float height = 2.0f * halfHeight;
    for (int i = 0; i < live; ++i) {
        float& y = particles_[static_cast<std::size_t>(i)].position.y;
        // The remainder keeps the sign of its dividend, so both signs need their own shift back
        // into the box. With half height 8, a star at -7 moved down by 2 gives -1 and lands at 7;
        // one at 7 moved up by 2 gives 1 and lands at -7. The half height must not be zero, as the
        // remainder would be NaN.
        y = std::fmod(y - dy + halfHeight, height);
        y += y < 0.0f ? halfHeight : -halfHeight;
    }
    ps_->setParticles(particles_, live);
}

void StarFieldScroller::registerType(engine::TypeRegistry& types) {
    types.component<StarFieldScroller>("StarFieldScroller")
        .field("scrollFactor", &StarFieldScroller::scrollFactor)
        .field("halfHeight", &StarFieldScroller::halfHeight);
}

}  // namespace game
