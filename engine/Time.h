#pragma once
// The process-wide clock. Engine::frame advances it once at the start of every frame, so every reader in
// a frame sees the same values; creating an Engine resets it. Main thread only.
//
// Three clocks:
// - game time (time, deltaTime): the unscaled frame time times the time scale; stands still at scale 0;
// - unscaled time (unscaledTime, unscaledDeltaTime): the same frames without the scale;
// - real time (realtimeSinceStartup): the sum of the real frame times the driver measured.
// A frame time above maximumDeltaTime is cut to it for the two game clocks, so one long stall (a dragged
// window, a debugger) does not become one huge step of motion; real time keeps the whole stall.

#include <cstdint>

namespace engine {

class Time {
public:
    static float deltaTime();          // scaled frame time (unscaled * timeScale)
    static float unscaledDeltaTime();  // this frame's time, without the scale
    // Scaled frame time with the frame-to-frame jitter smoothed out. The smoothing runs on the unscaled
    // time and the current scale multiplies it, so a scale change (a pause at 0) acts on the next frame.
    static float smoothDeltaTime();
    static double time();                  // scaled game time since the Engine was created
    static double unscaledTime();          // unscaled game time since the Engine was created
    static double realtimeSinceStartup();  // real seconds since the Engine was created, as of this frame

    static float timeScale();
    // scale >= 0; takes effect at the next frame. Throws std::invalid_argument for a negative or NaN scale.
    static void setTimeScale(float scale);

    // Frames begun since the Engine was created; 1 during the first. Inline: every routine reads it at
    // every wait.
    static std::int64_t frameCount() { return frameCount_; }

    // Frames per second the desktop driver paces to; 0 or less: no pacing beyond vsync (the default, -1).
    static int targetFrameRate();
    static void setTargetFrameRate(int fps);

    static float maximumDeltaTime();                 // 1/3 s unless set
    static void setMaximumDeltaTime(float seconds);  // > 0; throws std::invalid_argument otherwise

private:
    friend class Engine;
    static void reset();
    static void advance(double realDeltaSeconds);

    static inline std::int64_t frameCount_ = 0;
};

}  // namespace engine
