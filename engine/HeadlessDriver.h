#pragma once
// Runs an Engine without a window or sound device, one fixed step per frame, for tests and benchmarks.
// Every frame gets exactly stepSeconds as its real frame time, so Time and every wait are reproducible.

#include <functional>

namespace engine {

class Engine;

class HeadlessDriver {
public:
    // Throws std::invalid_argument unless stepSeconds is above 0.
    explicit HeadlessDriver(Engine& engine, double stepSeconds = 1.0 / 60.0);

    void step(int frames = 1);
    // The whole steps that cover seconds (60 frames for 1 s at the default step).
    void runFor(double seconds);
    // Steps until the condition holds after a frame, at most maxFrames; true when it held.
    bool stepUntil(const std::function<bool()>& condition, int maxFrames);

    [[nodiscard]] double stepSeconds() const { return step_; }

private:
    Engine& engine_;
    double step_;
};

}  // namespace engine
