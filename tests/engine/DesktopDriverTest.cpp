/*
 * Opens the SDL window driver under chosen environment variables and drives its run loop with
 * events pushed into SDL's queue. The opening tests accept either a working window or a single
 * readable error, and one of them runs in a child process. The run tests queue their events first,
 * then call run, and compare what a probe component recorded in the journal. A run needs something
 * that ends it, so each of those tests either queues a quit event or requests a quit from a
 * callback.
 */
#include "Probe.h"

#include "engine/DesktopDriver.h"
#include "engine/Time.h"
#include "support/ScopedEnv.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {

using engine::DesktopDriver;
using engine::GameObject;
using enginetest::Journal;
using enginetest::Probe;
using testing_support::ScopedEnv;
using Lines = std::vector<std::string>;

// The test build has no display: the dummy driver may open a window without one, the missing driver
// never does. Either way open answers, and a failure is one line.
class DesktopDriverOpen : public testing::TestWithParam<const char*> {};

TEST_P(DesktopDriverOpen, OpensOrFailsWithOneClearMessage) {
    const enginetest::LogCapture log;
    // SDL reads this variable when its video part starts, so it must be set before open.
    const ScopedEnv video("SDL_VIDEODRIVER", GetParam());
    engine::Engine engine;
    DesktopDriver driver(engine, engine::WindowSettings{});
    std::string error;
    if (driver.open(&error)) {
        EXPECT_STRNE(GetParam(), "no-such-video-driver");
        EXPECT_TRUE(error.empty());
        EXPECT_TRUE(driver.isOpen());
        EXPECT_TRUE(driver.open(&error)) << "a second open is harmless";
        engine.frame(1.0 / 60.0);  // polls and draws through the window
    } else {
        // rfind with start position 0 can match only at the very beginning, which makes this a
        // starts-with check.
        EXPECT_EQ(error.rfind("Quorvel needs a display: ", 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
        EXPECT_FALSE(driver.isOpen());
        // Without a window, run must return a failure code instead of looping. The count below
        // covers open and run together, so run may not log a second error.
        EXPECT_EQ(driver.run(), 1);
        EXPECT_EQ(log.count(engine::LogLevel::Error), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(DesktopDriver, DesktopDriverOpen, testing::Values("dummy", "no-such-video-driver"),
                         [](const auto& param) {
                             // googletest allows only letters, digits and underscores in these
                             // names, so the hyphenated driver name cannot serve as one.
                             return std::string(param.param) == "dummy" ? "Dummy" : "Missing";
                         });

// DISPLAY names a display nobody serves: the message says so, not which fallback driver SDL ended on.
// SDL's probes on the way open a D-Bus connection that the library never frees, so the check runs in a
// child process that ends without the leak check.
TEST(DesktopDriverNamedDisplay, ThatDoesNotAnswerIsNamedInTheMessage) {
    // An X server for display :87 listens on this socket. If one did, open could succeed and the
    // expected message would not appear.
    ASSERT_FALSE(std::filesystem::exists("/tmp/.X11-unix/X87")) << "an X server serves display :87 here";
    // This style starts the test program anew for the child instead of continuing from a fork of
    // the running process, whose other threads would be missing.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with 0 when open failed, as it should, and the parent matches its stderr.
    // The printed brackets are part of the pattern, so text before or after the message inside
    // them breaks the match.
    EXPECT_EXIT(
        {
            const ScopedEnv video("SDL_VIDEODRIVER", nullptr);
            const ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
            const ScopedEnv display("DISPLAY", ":87");
            engine::Engine engine;
            DesktopDriver driver(engine, engine::WindowSettings{});
            std::string error;
            const bool opened = driver.open(&error);
            std::fprintf(stderr, "[%s]\n", error.c_str());
            std::fflush(stderr);
            std::_Exit(opened ? 1 : 0);
        },
        testing::ExitedWithCode(0),
        "\\[Quorvel needs a display: the display could not be opened \\(no X server answers at "
        "DISPLAY=:87\\)\\]");
}

class DesktopDriverRun : public testing::Test {
public:
    // Declared first, so it is in place before the driver exists and is undone after the driver is
    // gone.
    ScopedEnv video{"SDL_VIDEODRIVER", "dummy"};
    // Must outlive the engine, whose destructor tears down the remaining objects while their
    // probes still write here.
    Journal journal;
    engine::Engine engine;
    DesktopDriver driver{engine, engine::WindowSettings{}};
    // Stays null when SetUp skips the test; the body does not run then.
    Probe* probe = nullptr;

    void SetUp() override {
        std::string error;
        if (!driver.open(&error)) {
            GTEST_SKIP() << error;
        }
        probe = &GameObject::create("listener").addComponent<Probe>(journal, "l");
        // Drops the lines from the probe's creation, so that tests see what happens during the
        // run.
        journal.take();
    }

    // SDL_Event is a union, so the window fields are filled in for window events alone. SDL copies
    // the event, which lets it live on the stack. A failed ASSERT leaves this helper, not the
    // calling test.
    void push(std::uint32_t type, std::uint8_t windowEvent = 0) {
        SDL_Event event{};
        event.type = type;
        if (type == SDL_WINDOWEVENT) {
            event.window.event = windowEvent;
            event.window.windowID = SDL_GetWindowID(driver.window());
        }
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }

    // Keeps the order of the matching lines and drops the rest, such as updates. Taking empties
    // the journal, so a second call reports only newer lines.
    Lines notifications() {
        Lines found;
        const Lines kinds{"l.pause", "l.resume", "l.focus", "l.blur", "l.quit"};
        for (const std::string& line : journal.take()) {
            if (std::find(kinds.begin(), kinds.end(), line) != kinds.end()) {
                found.push_back(line);
            }
        }
        return found;
    }
};

// Seven events give five notifications, because the background and foreground events repeat what
// minimizing and restoring already told. They are queued before run starts, so the first frame
// handles them together.
TEST_F(DesktopDriverRun, WindowEventsBecomeOneNotificationPerChangeAndClosingEndsTheRun) {
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED);
    push(SDL_APP_DIDENTERBACKGROUND);  // the same pause: no second notification
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED);
    push(SDL_APP_DIDENTERFOREGROUND);
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED);
    push(SDL_QUIT);
    EXPECT_EQ(driver.run(), 0);
    EXPECT_EQ(notifications(), (Lines{"l.pause", "l.blur", "l.resume", "l.focus", "l.quit"}));
    EXPECT_EQ(engine::Time::frameCount(), 1) << "the frame that saw the close was the last";
}

TEST_F(DesktopDriverRun, AWindowThatLosesTheFocusIsInTheBackgroundUntilItHasItAgain) {
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED);
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED);  // shown again, but another program has the focus
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED);
    push(SDL_QUIT);
    EXPECT_EQ(driver.run(), 0);
    EXPECT_EQ(notifications(), (Lines{"l.blur", "l.pause", "l.resume", "l.focus", "l.quit"}));
}

TEST_F(DesktopDriverRun, RequestedQuitNotifiesOnceAndEndsAfterTheFrame) {
    // The request comes in the middle of frame 3. That frame still finishes and no fourth one
    // starts, so the count stays at 3.
    probe->onUpdate = [this](Probe&) {
        if (engine::Time::frameCount() == 3) {
            engine.requestQuit();
        }
    };
    EXPECT_EQ(driver.run(), 0);
    EXPECT_EQ(engine::Time::frameCount(), 3);
    EXPECT_EQ(notifications(), (Lines{"l.quit"}));
    EXPECT_GE(engine::Time::realtimeSinceStartup(), 0.0);
}

}  // namespace
