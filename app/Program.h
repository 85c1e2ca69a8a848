#pragma once
// Program: the desktop program as a whole. It registers the game's types, finds the archives, the art and
// the term tables, opens the window with sound and input, makes the game core ready and opens the entry
// scene (or, with --level-tester, the designers' scene), then runs frames until the window closes. main
// runs it on the real clock; tests and benchmarks step it a fixed time per frame through the same window,
// events and drawing.

#include "app/ProgramOptions.h"
#include "engine/DesktopDriver.h"
#include "engine/Engine.h"
#include "engine/SceneManager.h"
#include "level/SegmentGroup.h"

#include <memory>
#include <string>
#include <vector>

namespace app {

class Program {
public:
    // Reads what the start needs (a level tester's templates too: a wrong name throws here, before any
    // window opens). An empty language takes the system's.
    explicit Program(ProgramOptions options, engine::WindowSettings window = {}, std::string language = {});
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    // Ends the game core while the engine's objects still exist.
    ~Program();

    // Opens the window and the first scene; false with *error set when there is no display.
    bool open(std::string* error);
    // Frames on the real clock until the window closes; the exit code.
    int run();
    // One frame of the given seconds; false once the program is quitting.
    bool frame(double seconds) { return driver_.frame(seconds); }

    [[nodiscard]] engine::Engine& engine() { return engine_; }
    [[nodiscard]] engine::DesktopDriver& driver() { return driver_; }

private:
    ProgramOptions options_;
    engine::Engine engine_;
    engine::DesktopDriver driver_;
    std::unique_ptr<engine::SceneManager> scenes_;
    std::vector<game::SegmentTemplate> testerSegments_;
    bool coreReady_ = false;
};

}  // namespace app
