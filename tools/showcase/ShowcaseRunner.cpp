/*
 * Turns the command line into RunOptions and runs a scene with them, either in a window or stepped
 * offscreen into PNGs. run() picks the path by whether a headless path was given, and both paths
 * call the caller's build function only once their driver is ready to draw. In a window, the time
 * limit and the frame timing are components added after the scene, which end the program through
 * the engine's quit request. A failed window, a failed save or an exception is logged and becomes
 * exit code 1.
 */
#include "tools/showcase/ShowcaseRunner.h"

#include "engine/Component.h"
#include "engine/DesktopDriver.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Graphics.h"
#include "engine/HeadlessDriver.h"
#include "engine/Log.h"
#include "engine/OffscreenTarget.h"
#include "engine/ParticleSystem.h"
#include "engine/Time.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <sstream>
#include <vector>

namespace showcase {
namespace {

// Times whole frames by the interval between its updates (one a frame), then prints the percentiles.
class FrameTimer : public engine::Component {
public:
    explicit FrameTimer(int frames) : frames_(frames) {}
    void update() override {
        const auto now = std::chrono::steady_clock::now();
        if (engine::Time::realtimeSinceStartup() >= 1.0) {
            // The first update past the warm-up only sets the flag: its interval began during the
            // warm-up, or has no earlier update to start from.
            if (started_) {
                times_.push_back(std::chrono::duration<double, std::milli>(now - last_).count());
            }
            started_ = true;
        }
        last_ = now;
        if (static_cast<int>(times_.size()) >= frames_) {
            std::vector<double> sorted = times_;
            std::sort(sorted.begin(), sorted.end());
            const auto at = [&sorted](double q) {
                // Truncates q times the count to an index: with 10 frames, p50 reads sorted[5] and
                // p99 reads sorted[9], the largest. The list can't be empty here, because the
                // timer is only added for a positive frame count.
                return sorted[std::min(sorted.size() - 1,
                                       static_cast<std::size_t>(q * static_cast<double>(sorted.size())))];
            };
            engine::Log::info("{} frames: p50 {:.3f} ms, p90 {:.3f} ms, p99 {:.3f} ms, max {:.3f} ms",
                              sorted.size(), at(0.5), at(0.9), at(0.99), sorted.back());
            gameObject().engine().requestQuit();
            // Raises the target out of reach, so an update that still comes after the quit request
            // doesn't print the results again.
            frames_ = 1 << 30;
        }
    }

private:
    int frames_;
    bool started_ = false;
    std::chrono::steady_clock::time_point last_;
    std::vector<double> times_;
};

// Splits at commas, so "120,400,900" gives three frames; atoi turns an item that isn't a number
// into 0.
std::vector<int> readFrames(const char* text) {
    std::vector<int> frames;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        frames.push_back(std::atoi(item.c_str()));
    }
    return frames;
}

int drawHeadless(engine::Engine& engine, const RunOptions& options, int width, int height,
                 const std::function<void()>& build) {
    engine::HeadlessDriver driver(engine);
    engine::OffscreenTarget& target = driver.enableDrawing(width, height);
    // The same pictures on every run, so that two builds' drawings can be compared pixel by pixel.
    engine::ParticleSystem::seedAutoRandomSeeds(1);
    build();
    int done = 0;
    for (std::size_t shot = 0; shot < options.frames.size(); ++shot) {
        // The frames are totals counted from the start, while step() takes how many more to run:
        // 120, 400, 900 become steps of 120, 280 and 500. This is why the list has to rise.
        driver.step(options.frames[shot] - done);
        done = options.frames[shot];
        const std::string path = options.frames.size() == 1
                                     ? options.headless
                                     : options.headless + "-" + std::to_string(shot + 1) + ".png";
        std::string error;
        if (!target.savePng(path, &error)) {
            engine::Log::error("{}", error);
            return 1;
        }
    }
    return 0;
}

int showInWindow(engine::Engine& engine, const RunOptions& options, const std::string& title, int width,
                 int height, const std::function<void()>& build) {
    engine::WindowSettings settings{title, width, height};
    settings.vsync = options.timedFrames <= 0;  // timed frames run as fast as they can
    engine::DesktopDriver driver(engine, settings);
    std::string error;
    if (!driver.open(&error)) {
        engine::Log::error("{}", error);
        return 1;
    }
    build();
    if (options.seconds > 0.0) {
        auto& timer = engine::GameObject::create("QuitAfter");
        // Keeps the timer alive if the scene loads another one, so the time limit still holds.
        engine::GameObject::dontDestroyOnLoad(timer);
        timer.addComponent<QuitAfter>(options.seconds);
    }
    if (options.timedFrames > 0) {
        SDL_RendererInfo info{};
        if (driver.graphics() != nullptr && SDL_GetRendererInfo(driver.graphics()->renderer(), &info) == 0) {
            engine::Log::info("drawn by the \"{}\" renderer ({})", info.name,
                              engine::Graphics::tierName(engine::Graphics::activeTier()));
        }
        auto& timer = engine::GameObject::create("FrameTimer");
        engine::GameObject::dontDestroyOnLoad(timer);
        timer.addComponent<FrameTimer>(options.timedFrames);
    }
    return driver.run();
}

}  // namespace

void QuitAfter::update() {
    // Without the first test, a limit of 0 would quit on the first update. The time counts from
    // startup, so building the scene uses up part of it.
    if (seconds_ > 0.0 && engine::Time::realtimeSinceStartup() >= seconds_) {
        gameObject().engine().requestQuit();
    }
}

RunOptions readOptions(int argc, char** argv, std::vector<int> defaultFrames,
                       const std::function<void(std::string_view option, const char* value)>& other) {
    RunOptions options;
    options.frames = std::move(defaultFrames);
    // Reads option and value in pairs, so a last option without a value is skipped and `other`
    // always gets a real value. An option given twice keeps its later value.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view option = argv[i];
        if (option == "--headless") {
            options.headless = argv[i + 1];
        } else if (option == "--frames") {
            options.frames = readFrames(argv[i + 1]);
        } else if (option == "--seconds") {
            options.seconds = std::atof(argv[i + 1]);
        } else if (option == "--time-frames") {
            options.timedFrames = std::atoi(argv[i + 1]);
        } else if (other) {
            other(option, argv[i + 1]);
        }
    }
    return options;
}

int run(engine::Engine& engine, const RunOptions& options, const std::string& title, int width, int height,
        const std::function<void()>& build) {
    // Covers the build function as well, since both paths call it from inside this block.
    try {
        return options.headless.empty() ? showInWindow(engine, options, title, width, height, build)
                                        : drawHeadless(engine, options, width, height, build);
    } catch (const std::exception& e) {
        engine::Log::error("{}", e.what());
        return 1;
    }
}

}  // namespace showcase
