/*
 * Advances the engine by a fixed step per frame and, when asked, points its draw hook at an
 * offscreen target owned here.
 */
#include "engine/HeadlessDriver.h"

#include "engine/Engine.h"
#include "engine/OffscreenTarget.h"

#include <cmath>
#include <stdexcept>

namespace engine {

HeadlessDriver::HeadlessDriver(Engine& engine, double stepSeconds) : engine_(engine), step_(stepSeconds) {
    // The negated comparison also rejects NaN.
    if (!(stepSeconds > 0.0) || !std::isfinite(stepSeconds)) {
        throw std::invalid_argument("HeadlessDriver needs a step above 0 seconds");
    }
}

HeadlessDriver::~HeadlessDriver() {
    // The hook holds a raw pointer to the target, so it is cleared before the member is freed.
    if (target_) {
        engine_.setDrawHook({});
    }
}

OffscreenTarget& HeadlessDriver::enableDrawing(int width, int height) {
    // Unhooked first, so if the new target throws, drawing is simply off.
    engine_.setDrawHook({});
    target_.reset();
    target_ = std::make_unique<OffscreenTarget>(width, height);
    engine_.setDrawHook([target = target_.get()] { target->draw(); });
    return *target_;
}

void HeadlessDriver::step(int frames) {
    for (int i = 0; i < frames; ++i) {
        engine_.frame(step_);
    }
}

void HeadlessDriver::runFor(double seconds) {
    // The tolerance keeps a whole number of steps (1 s at 1/60) from rounding up to one more.
    const double frames = std::ceil(seconds / step_ - 1e-9);
    // Zero, negative or NaN seconds run no frames.
    step(frames > 0 ? static_cast<int>(frames) : 0);
}

bool HeadlessDriver::stepUntil(const std::function<bool()>& condition, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        // The frame comes first, so a condition that already holds still costs one.
        engine_.frame(step_);
        if (condition()) {
            return true;
        }
    }
    return false;
}

}  // namespace engine
