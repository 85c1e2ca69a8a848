#pragma once
// A player's journey through the desktop program: the real program (app::Program: its window, sound,
// input, drawing, scenes and game core) under SDL's dummy video driver, stepped a fixed 1/60 s per frame
// with the game's random numbers seeded, and played through SDL's event queue as a player plays it: key
// presses, mouse clicks on the buttons a screen shows, the window losing and regaining the focus. Each
// test is a process of its own with a fresh data folder (tests/support/TestMain.cpp).
//
// The steps are small so that a leg of the journey reads as what the player does:
//     startNewPlayer();                          // start-up, the intro skipped, the landing screen
//     click("Landing", "Play");                  // a button of the screen on top, by its path there
//     waitForScreen(screens().GameplayScreen);
//     screenshot("hud");
// Screenshots go to a temporary folder, or to QUORVEL_JOURNEY_SHOTS when it names one (to look at them).

#include "app/Program.h"
#include "app/ProgramOptions.h"
#include "core/GCore.h"
#include "core/IntroController.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/RectTransform.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "engine/Workers.h"
#include "level/LevelController.h"
#include "run/CollectablesController.h"
#include "run/GameController.h"
#include "run/GameState.h"
#include "services/bridge/NComm.h"
#include "services/storage/CloudLogStorage2.h"
#include "ui/UIGameOverScreen.h"
#include "ui/UIGameplayScreen.h"
#include "ui/UILandingScreen.h"
#include "ui/UIScreenBase.h"
#include "ui/UIScreenManager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace journey {

class JourneyTest : public testing::Test {
protected:
    static constexpr double STEP = 1.0 / 60.0;
    static constexpr int WIDTH = 540;
    static constexpr int HEIGHT = 960;

    JourneyTest() {
        // CI has no display; a person may run the journey in a real window (SDL_VIDEODRIVER=x11).
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        const char* shots = std::getenv("QUORVEL_JOURNEY_SHOTS");
        if (shots != nullptr && *shots != '\0') {
            shotFolder = shots;
        } else {
            shotFolder = std::filesystem::path(std::getenv("QUORVEL_DATA_DIR")) / "journey";
        }
        std::filesystem::create_directories(shotFolder);
    }
    ~JourneyTest() override {
        program.reset();
        SDL_Quit();
    }

    // The program opened in its window, as a player starts it; the random numbers seeded.
    void start(int width = WIDTH, int height = HEIGHT) {
        engine::WindowSettings window;
        window.width = width;
        window.height = height;
        window.vsync = false;
        program = std::make_unique<app::Program>(app::ProgramOptions{}, window, "en");
        std::string error;
        ASSERT_TRUE(program->open(&error)) << error;
        engine::Random::game().setSeed(20260314);
    }

    // Start-up of a player whose progress prepare gives, through the intro, to the landing screen. The
    // progress is saved once the landing screen is up (the start-up's storage loads are over by then) and
    // the running game takes it up as it does saved data that arrives from elsewhere.
    void startPlayer(const std::function<void(core::GCore&)>& prepare, int width = WIDTH,
                     int height = HEIGHT) {
        start(width, height);
        // The intro plays at the first launch: any key finishes a page. Keys go only to the intro's pages,
        // never to the landing screen behind it.
        ASSERT_TRUE(waitUntil(
            [&] {
                if (frames % 20 == 0 &&
                    engine::GameObject::findObjectOfType<core::IntroController>() != nullptr) {
                    tapKey(SDL_SCANCODE_RIGHT);
                }
                return manager() != nullptr && topIs(screens().LandingScreen) &&
                       engine::GameObject::findObjectOfType<core::IntroController>() == nullptr &&
                       screens().LandingScreen->isInteractable();
            },
            60 * 60, true))
            << "the landing screen did not come";
        if (prepare) {
            core::GCore& game = core::GCore::get();
            prepare(game);
            if (auto* router = game::CollectablesController::Instance()) {
                router->campaign().setTotalOrbsCount(game.getOrbs());
            }
            if (auto* level = game::LevelController::Instance()) {
                level->setHasCompletedTutorial(game.hasCompletedTutorial());
            }
            if (auto* landing = dynamic_cast<game::UILandingScreen*>(screens().LandingScreen)) {
                landing->ActivateGameModeButtons();
            }
        }
        settle();
    }
    // A player who has played through the tutorial and collected orbs.
    void startPlayerWithOrbs(int orbs) {
        startPlayer([orbs](core::GCore& game) {
            game.setHasCompletedTutorial();
            game.addOrbs(orbs, true);
        });
    }

    /* TIME */

    void step(int count = 1) {
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(program->frame(STEP)) << "the program quit";
            ++frames;
        }
    }
    // Frames until the condition holds after one, at most maxFrames; whether it held. A paced wait keeps
    // each frame at least one step long in real time, so that work on other threads (the start-up's
    // archive loads) keeps up with the game's clock as it does in the game, however loaded the machine.
    bool waitUntil(const std::function<bool()>& condition, int maxFrames, bool paced = false) {
        for (int i = 0; i < maxFrames; ++i) {
            const auto frameStart = std::chrono::steady_clock::now();
            if (!program->frame(STEP)) {
                return false;
            }
            if (paced) {
                std::this_thread::sleep_until(frameStart + std::chrono::duration<double>(STEP));
            }
            ++frames;
            if (condition()) {
                return true;
            }
        }
        return false;
    }
    // Until the screen is on top and takes input (its enter animation has ended).
    bool waitForScreen(const game::UIScreenBase* screen, int maxFrames = 60 * 10) {
        return waitUntil([&] { return topIs(screen) && screen->isInteractable(); }, maxFrames);
    }
    // A little time for transitions, counters and fades to end.
    void settle(double seconds = 1.0) { step(static_cast<int>(seconds / STEP)); }

    /* THE SCREENS */

    static game::UIScreenManager* manager() { return game::UIScreenManager::Instance(); }
    static game::UIScreens& screens() { return manager()->Screens; }
    static bool topIs(const game::UIScreenBase* screen) {
        return manager() != nullptr && screen != nullptr && manager()->GetScreenOnTop() == screen;
    }
    static game::GameController& run() { return *game::GameController::Instance(); }

    // The active object at path under the named screen object of the screens' canvas; nullptr if none.
    static engine::GameObject* find(const game::UIScreenBase* screen, const std::string& path) {
        if (screen == nullptr) {
            return nullptr;
        }
        engine::Transform* found = screen->transform().find(path);
        return found != nullptr && found->gameObject().activeInHierarchy() ? &found->gameObject() : nullptr;
    }

    /* INPUT */

    void pushKey(SDL_Scancode key, bool down) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = key;
        event.key.keysym.sym = SDL_GetKeyFromScancode(key);
        event.key.windowID = SDL_GetWindowID(program->driver().window());
        SDL_PushEvent(&event);
    }
    // A key pressed for a frame and let go; no frame after the release.
    void tapKey(SDL_Scancode key) {
        pushKey(key, true);
        if (program->frame(STEP)) {
            ++frames;
        }
        pushKey(key, false);
    }
    // A key pressed and let go, then a frame for what it started.
    void pressKey(SDL_Scancode key) {
        tapKey(key);
        step();
    }

    // The centre of an element on the screen, in window pixels (y down).
    static SDL_Point centreOf(const engine::GameObject& object) {
        engine::Canvas::ensureAllLayouts();
        const auto* rect = object.getComponent<engine::RectTransform>();
        engine::Canvas* canvas = nullptr;
        for (engine::Transform* t = &object.transform(); t != nullptr && canvas == nullptr; t = t->parent()) {
            canvas = t->gameObject().getComponent<engine::Canvas>();
        }
        if (rect == nullptr || canvas == nullptr) {
            ADD_FAILURE() << object.name() << " is no element of a canvas";
            return {0, 0};
        }
        const engine::WorldRect box = rect->canvasRect();
        const float scale = canvas->rootCanvas().scaleFactor();
        const float x = (box.minX + box.maxX) * 0.5f * scale;
        const float y = static_cast<float>(engine::Screen::height()) - (box.minY + box.maxY) * 0.5f * scale;
        return {static_cast<int>(x), static_cast<int>(y)};
    }
    void pushMouse(Uint32 type, SDL_Point at) {
        SDL_Event event{};
        event.type = type;
        const Uint32 window = SDL_GetWindowID(program->driver().window());
        if (type == SDL_MOUSEMOTION) {
            event.motion.windowID = window;
            event.motion.x = at.x;
            event.motion.y = at.y;
            event.motion.xrel = at.x - mouse.x;
            event.motion.yrel = at.y - mouse.y;
            if (event.motion.xrel == 0 && event.motion.yrel == 0) {
                event.motion.xrel = 1;
            }
            mouse = at;
        } else {
            event.button.windowID = window;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.button.clicks = 1;
            event.button.x = at.x;
            event.button.y = at.y;
        }
        SDL_PushEvent(&event);
    }
    // The mouse moved onto the element at path under the screen, pressed and let go there. Fails the test
    // when the element is not shown.
    void click(const game::UIScreenBase* screen, const std::string& path) {
        engine::GameObject* target = find(screen, path);
        ASSERT_NE(target, nullptr) << path << " is not shown";
        const SDL_Point at = centreOf(*target);
        pushMouse(SDL_MOUSEMOTION, at);
        step();
        pushMouse(SDL_MOUSEBUTTONDOWN, at);
        step();
        pushMouse(SDL_MOUSEBUTTONUP, at);
        step();
    }

    void pushWindowEvent(SDL_WindowEventID what) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = static_cast<Uint8>(what);
        event.window.windowID = SDL_GetWindowID(program->driver().window());
        SDL_PushEvent(&event);
    }
    // The player switches to another window and back after a while.
    void leaveAndComeBack(double awaySeconds = 2.0) {
        pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
        settle(awaySeconds);
        pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
        step(2);
    }

    /* PLAYING */

    // Dashes (Space) every few frames until the run is under way: its start waits for the first dash.
    bool dashUntilTheRunIsUnderWay(int maxFrames = 60 * 10) {
        return waitUntil(
            [&] {
                if (frames % 20 == 0) {
                    tapKey(SDL_SCANCODE_SPACE);
                }
                return game::GameController::Instance() != nullptr &&
                       run().gameState() == game::GameState::Gameplay;
            },
            maxFrames);
    }
    // Dashes at a steady beat until the ship has crashed and the hub takes input.
    bool dashUntilTheHub(int maxFrames = 60 * 240) {
        return waitUntil(
                   [&] {
                       if (frames % 23 == 0) {
                           tapKey(SDL_SCANCODE_SPACE);
                       }
                       return topIs(screens().GameOverScreen);
                   },
                   maxFrames) &&
               waitForScreen(screens().GameOverScreen);
    }

    /* LOOKING */

    // The next frame saved as <name>.png in the journey's folder; the file's path.
    std::filesystem::path screenshot(const std::string& name) {
        const std::filesystem::path path = shotFolder / (name + ".png");
        std::filesystem::remove(path);
        program->driver().saveNextFrame(path);
        step();
        EXPECT_TRUE(std::filesystem::exists(path)) << "no screenshot " << path;
        return path;
    }

    std::unique_ptr<app::Program> program;
    std::filesystem::path shotFolder;
    SDL_Point mouse{0, 0};
    long frames = 0;
};

}  // namespace journey
