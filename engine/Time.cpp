#include "engine/Time.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace engine {

namespace {

// Weight of the newest frame in the smoothed frame time: about five frames of memory, enough to hide
// scheduler jitter without lagging a real change of frame rate for long.
constexpr double kSmoothing = 0.2;

struct Clock {
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    double smoothUnscaled = 0;
    float smoothDeltaTime = 0;
    double time = 0;
    double unscaledTime = 0;
    double realtime = 0;
    float timeScale = 1;
    int targetFrameRate = -1;
    float maximumDeltaTime = 1.0f / 3.0f;
};

Clock clock;

}  // namespace

float Time::deltaTime() {
    return clock.deltaTime;
}
float Time::unscaledDeltaTime() {
    return clock.unscaledDeltaTime;
}
float Time::smoothDeltaTime() {
    return clock.smoothDeltaTime;
}
double Time::time() {
    return clock.time;
}
double Time::unscaledTime() {
    return clock.unscaledTime;
}
double Time::realtimeSinceStartup() {
    return clock.realtime;
}
float Time::timeScale() {
    return clock.timeScale;
}
int Time::targetFrameRate() {
    return clock.targetFrameRate;
}
float Time::maximumDeltaTime() {
    return clock.maximumDeltaTime;
}

void Time::setTimeScale(float scale) {
    if (!(scale >= 0.0f)) {
        throw std::invalid_argument("Time scale must be 0 or more");
    }
    clock.timeScale = scale;
}

void Time::setTargetFrameRate(int fps) {
    clock.targetFrameRate = fps;
}

void Time::setMaximumDeltaTime(float seconds) {
    if (!(seconds > 0.0f)) {
        throw std::invalid_argument("Maximum frame time must be above 0");
    }
    clock.maximumDeltaTime = seconds;
}

void Time::reset() {
    // The target frame rate and the cap are settings, not clock state; a new Engine starts from defaults.
    clock = Clock{};
    frameCount_ = 0;
}

void Time::advance(double realDeltaSeconds) {
    const double real = std::isfinite(realDeltaSeconds) ? std::max(0.0, realDeltaSeconds) : 0.0;
    const double unscaled = std::min(real, static_cast<double>(clock.maximumDeltaTime));
    const double scaled = unscaled * static_cast<double>(clock.timeScale);
    ++frameCount_;
    clock.realtime += real;
    clock.unscaledTime += unscaled;
    clock.time += scaled;
    clock.unscaledDeltaTime = static_cast<float>(unscaled);
    clock.deltaTime = static_cast<float>(scaled);
    clock.smoothUnscaled =
        frameCount_ == 1 ? unscaled : clock.smoothUnscaled + (unscaled - clock.smoothUnscaled) * kSmoothing;
    clock.smoothDeltaTime = static_cast<float>(clock.smoothUnscaled * static_cast<double>(clock.timeScale));
}

}  // namespace engine
