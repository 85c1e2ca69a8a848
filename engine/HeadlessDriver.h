#pragma once
// Runs an Engine without a window or sound device, one fixed step per frame, for tests and benchmarks.
// Every frame gets exactly stepSeconds as its real frame time, so Time and every wait are reproducible.
// Nothing is drawn unless drawing is enabled: then each frame's draw step paints a software surface.

#include <functional>
#include <memory>

namespace engine {

class Engine;
class OffscreenTarget;

class HeadlessDriver {
public:
    // Throws std::invalid_argument unless stepSeconds is above 0.
    explicit HeadlessDriver(Engine& engine, double stepSeconds = 1.0 / 60.0);
    HeadlessDriver(const HeadlessDriver&) = delete;
    HeadlessDriver& operator=(const HeadlessDriver&) = delete;
    ~HeadlessDriver();  // hands the engine's draw hook back empty when drawing was enabled

    void step(int frames = 1);
    // The whole steps that cover seconds (60 frames for 1 s at the default step).
    void runFor(double seconds);
    // Steps until the condition holds after a frame, at most maxFrames; true when it held.
    bool stepUntil(const std::function<bool()>& condition, int maxFrames);

    [[nodiscard]] double stepSeconds() const { return step_; }

    // From now on every frame is drawn into a width x height surface (Screen takes that size). Calling it
    // again replaces the surface. Throws std::runtime_error when the surface cannot be made.
    OffscreenTarget& enableDrawing(int width, int height);
    // The surface frames are drawn into; nullptr while drawing is off.
    [[nodiscard]] OffscreenTarget* drawing() const { return target_.get(); }

private:
    Engine& engine_;
    double step_;
    std::unique_ptr<OffscreenTarget> target_;
};

}  // namespace engine
