#include "engine/DesktopDriver.h"

#include "engine/Art.h"

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/Time.h"

#include <SDL.h>
#include <SDL_image.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace engine {

namespace {

constexpr std::uint32_t kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
// Started once the first frame is presented: finding the controllers (a scan of the input devices) is
// nothing that picture needs, and the ones already plugged in arrive as events at the next frame.
constexpr std::uint32_t kControllers = SDL_INIT_GAMECONTROLLER;
// While minimized, frames are paced to this rate: vsync does not block for a hidden window everywhere, and
// a game nobody sees must not spin a core.
constexpr int kMinimizedFrameRate = 10;

// SDL falls back to these when there is no display; they are fine when asked for by name (tests,
// screenshots) and mean "no display" otherwise.
bool showsNothing(std::string_view driver) {
    return driver == "offscreen" || driver == "dummy";
}

// When DISPLAY or WAYLAND_DISPLAY names a display (and SDL_VIDEODRIVER does not pick a driver), sets the
// SDL error to say that nothing answers there and returns true.
bool namedDisplayFault() {
    if (SDL_getenv("SDL_VIDEODRIVER") != nullptr) {
        return false;
    }
    const char* x11 = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    const bool hasX11 = x11 != nullptr && *x11 != '\0';
    const bool hasWayland = wayland != nullptr && *wayland != '\0';
    if (hasX11 && hasWayland) {
        SDL_SetError(
            "neither the X server at DISPLAY=%s nor the Wayland compositor at WAYLAND_DISPLAY=%s answers",
            x11, wayland);
    } else if (hasX11) {
        SDL_SetError("no X server answers at DISPLAY=%s", x11);
    } else if (hasWayland) {
        SDL_SetError("no Wayland compositor answers at WAYLAND_DISPLAY=%s", wayland);
    }
    return hasX11 || hasWayland;
}

bool askedFor(std::string_view driver) {
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    return asked != nullptr && std::string_view(asked).find(driver) != std::string_view::npos;
}

}  // namespace

DesktopDriver::DesktopDriver(Engine& engine, WindowSettings settings)
    : engine_(engine), settings_(std::move(settings)) {}

DesktopDriver::~DesktopDriver() {
    close();
}

void DesktopDriver::close() {
    if (window_ == nullptr) {
        return;
    }
    engine_.setEventHook({});
    engine_.setDrawHook({});
    graphics_.reset();
    if (renderer_ != nullptr) {
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
    }
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    engine_.input().closeControllers();
    if (controllersStarted_) {
        SDL_QuitSubSystem(kControllers);
    }
    controllersTried_ = controllersStarted_ = false;
    SDL_QuitSubSystem(kSubsystems);
}

bool DesktopDriver::open(std::string* error) {
    if (window_ != nullptr) {
        return true;
    }
    const auto fail = [&](std::string_view step) {
        const std::string message =
            fmt::format("{} needs a display: {} ({})", settings_.title, step, SDL_GetError());
        if (error != nullptr) {
            *error = message;
        }
        return false;
    };
#ifdef __linux__
    // Without a display server to talk to, stop before SDL probes for one (its probes print their own
    // complaints). A driver named in SDL_VIDEODRIVER (a console, a test) is left to SDL.
    if (SDL_getenv("SDL_VIDEODRIVER") == nullptr && SDL_getenv("DISPLAY") == nullptr &&
        SDL_getenv("WAYLAND_DISPLAY") == nullptr) {
        SDL_SetError("neither DISPLAY nor WAYLAND_DISPLAY is set");
        return fail("no display was found");
    }
#endif
    if (SDL_InitSubSystem(kSubsystems) != 0) {
        return fail(namedDisplayFault() ? "the display could not be opened"
                                        : "no video device could be opened");
    }
    if (const char* chosen = SDL_GetCurrentVideoDriver();
        chosen != nullptr && showsNothing(chosen) && !askedFor(chosen)) {
        // SDL fell back to a driver that shows nothing. When the environment names a display, that
        // display is what failed, and the fallback is not worth naming.
        const bool named = namedDisplayFault();
        if (!named) {
            SDL_SetError("only the '%s' video driver is available, which shows nothing", chosen);
        }
        const bool result = fail(named ? "the display could not be opened" : "no display was found");
        SDL_QuitSubSystem(kSubsystems);
        return result;
    }
    std::uint32_t flags = SDL_WINDOW_SHOWN;
    if (settings_.resizable) {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    window_ = SDL_CreateWindow(settings_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               settings_.width, settings_.height, flags);
    if (window_ == nullptr) {
        const bool result = fail("no window could be made");
        SDL_QuitSubSystem(kSubsystems);
        return result;
    }
    const std::uint32_t vsync = settings_.vsync ? static_cast<std::uint32_t>(SDL_RENDERER_PRESENTVSYNC) : 0u;
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | vsync);
    if (renderer_ == nullptr) {
        // No GPU renderer (a virtual display): the software one draws into the window surface.
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer_ == nullptr) {
        const bool result = fail("no renderer could be made");
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        SDL_QuitSubSystem(kSubsystems);
        return result;
    }
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    engine_.input().setViewSize({static_cast<float>(width), static_cast<float>(height)});
    graphics_ = std::make_unique<Graphics>(renderer_);
    engine_.setEventHook([this] { pollEvents(); });
    engine_.setDrawHook([this] { draw(); });
    return true;
}

int DesktopDriver::run() {
    if (window_ == nullptr) {
        Log::error("DesktopDriver::run called without an open window");
        return 1;
    }
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    std::uint64_t last = SDL_GetPerformanceCounter();
    while (!quitting_) {
        const std::uint64_t begun = SDL_GetPerformanceCounter();
        engine_.frame(static_cast<double>(begun - last) / frequency);
        last = begun;
        if (engine_.quitRequested()) {
            quit();
        }
        if (quitting_) {
            break;
        }
        const int rate = paused_ ? kMinimizedFrameRate : Time::targetFrameRate();
        if (rate > 0) {
            const double spent = static_cast<double>(SDL_GetPerformanceCounter() - begun) / frequency;
            const double left = 1.0 / rate - spent;
            if (left > 0.001) {
                SDL_Delay(static_cast<std::uint32_t>(left * 1000.0));
            }
        }
    }
    return 0;
}

bool DesktopDriver::frame(double seconds) {
    if (window_ == nullptr || quitting_) {
        return false;
    }
    engine_.frame(seconds);
    if (engine_.quitRequested()) {
        quit();
    }
    return !quitting_;
}

void DesktopDriver::pollEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        handle(event);
    }
}

void DesktopDriver::toggleFullScreen() {
    if (window_ == nullptr) {
        return;
    }
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        Log::warning("full screen could not be {}: {}", full ? "left" : "entered", SDL_GetError());
    }
}

void DesktopDriver::handle(const SDL_Event& event) {
    engine_.input().handle(event);
    switch (event.type) {
        case SDL_QUIT:
            quit();
            break;
        case SDL_KEYDOWN:
            if (settings_.fullScreenKey && event.key.repeat == 0 &&
                event.key.keysym.scancode == SDL_SCANCODE_F11) {
                toggleFullScreen();
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            background_ = true;
            updatePaused();
            break;
        case SDL_APP_WILLENTERFOREGROUND:
        case SDL_APP_DIDENTERFOREGROUND:
            background_ = false;
            updatePaused();
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    engine_.input().setViewSize(
                        {static_cast<float>(event.window.data1), static_cast<float>(event.window.data2)});
                    break;
                // A window without the focus is in the background too (the player switched to another
                // program): the game pauses as when minimised, and comes back when the focus returns.
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    unfocused_ = false;
                    updatePaused();
                    setFocused(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    setFocused(false);
                    unfocused_ = true;
                    updatePaused();
                    break;
                // Not hidden and shown: SDL hides and shows the window itself when it remakes it for a
                // renderer, which is no pause.
                case SDL_WINDOWEVENT_MINIMIZED:
                    minimised_ = true;
                    updatePaused();
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    minimised_ = false;
                    updatePaused();
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
}

void DesktopDriver::updatePaused() {
    setPaused(minimised_ || unfocused_ || background_);
}

void DesktopDriver::setPaused(bool paused) {
    if (paused_ != paused) {
        paused_ = paused;
        engine_.notifyPause(paused);
    }
}

void DesktopDriver::setFocused(bool focused) {
    if (focused_ != focused) {
        focused_ = focused;
        engine_.notifyFocus(focused);
    }
}

void DesktopDriver::quit() {
    quitting_ = true;
    if (!quitNotified_) {
        quitNotified_ = true;
        engine_.notifyQuit();
    }
}

void DesktopDriver::saveFrame(int width, int height) {
    const std::filesystem::path path = std::move(capturePath_);
    capturePath_.clear();
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (surface == nullptr ||
        SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, surface->pixels, surface->pitch) !=
            0 ||
        IMG_SavePNG(surface.get(), path.c_str()) != 0) {
        Log::warning("the frame could not be saved to {}: {}", path.string(), SDL_GetError());
    }
}

void DesktopDriver::draw() {
    int width = 0;
    int height = 0;
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) == 0) {
        Screen::setSize(width, height);
    }
    graphics_->drawFrame();
    if (!capturePath_.empty()) {
        saveFrame(width, height);
    }
    SDL_RenderPresent(renderer_);
    if (!controllersTried_) {
        controllersTried_ = true;
        controllersStarted_ = SDL_InitSubSystem(kControllers) == 0;
        if (!controllersStarted_) {
            Log::warning("game controllers cannot be used: {}", SDL_GetError());
        }
    }
}

}  // namespace engine
