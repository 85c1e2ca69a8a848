#pragma once
// The one way the showcase programs show their scene: in a window, or drawn without one into PNGs.

#include "engine/Component.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Engine;
}

namespace showcase {

// Ends the program after a number of real seconds (never for 0).
class QuitAfter : public engine::Component {
public:
    explicit QuitAfter(double seconds) : seconds_(seconds) {}
    void update() override;

private:
    double seconds_;
};

struct RunOptions {
    std::string headless;     // where the PNG goes; empty: a window
    std::vector<int> frames;  // the frames (at 1/60 s) after which a PNG is saved, rising
    double seconds = 0.0;     // in a window: closes after this many real seconds (0: when closed)
    // In a window: times this many whole frames (update, drawing and presenting, without vsync) after a
    // second of warm-up, prints their percentiles and closes; 0: no timing.
    int timedFrames = 0;
};

// Reads "--headless PATH", "--frames N[,N...]", "--seconds S" and "--time-frames N"; every other option is
// handed to
// `other` with its value.
RunOptions readOptions(int argc, char** argv, std::vector<int> defaultFrames,
                       const std::function<void(std::string_view option, const char* value)>& other = {});

// Headless: builds the scene on a width x height surface and saves a PNG after each frame asked (PATH
// itself for one frame; PATH-1.png, PATH-2.png, ... for several). Otherwise: opens a window titled
// `title`, builds the scene and runs it. Errors are logged; the result is the program's exit code.
int run(engine::Engine& engine, const RunOptions& options, const std::string& title, int width, int height,
        const std::function<void()>& build);

}  // namespace showcase
