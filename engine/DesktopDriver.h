#pragma once
// Runs an Engine in a desktop window (SDL2): a resizable window, a renderer with vsync, the real clock.
//
// The window's life reaches the components as application notifications: focus gained or lost ->
// notifyFocus; the app in the background (minimized, the window without the focus, or the system sending
// it there) or back -> notifyPause (once per change, whatever mix of events caused it); closing the window
// (SDL_QUIT) -> notifyQuit, then run returns. Engine::requestQuit ends run the same way. The window is polled
// at the engine's event step; at its draw step the frame is drawn (Graphics, with Screen's size set to the
// window's drawable size) and presented, in step with the display when vsync; game controllers are looked
// for once the first frame is presented. The Engine must outlive the driver.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace engine {

class Engine;
class Graphics;

struct WindowSettings {
    std::string title = "Quorvel";
    int width = 540;
    int height = 960;
    bool resizable = true;
    bool vsync = true;
    // F11 switches between the window and full screen (the desktop's resolution).
    bool fullScreenKey = true;
};

class DesktopDriver {
public:
    DesktopDriver(Engine& engine, WindowSettings settings);
    DesktopDriver(const DesktopDriver&) = delete;
    DesktopDriver& operator=(const DesktopDriver&) = delete;
    ~DesktopDriver();  // closes the window and hands the engine's hooks back empty

    // Opens the window. False when there is no display (or no window or renderer can be made), with
    // *error set to one line: "<title> needs a display: <reason>". Calling it again once open is harmless.
    bool open(std::string* error);
    // Frames until the window closes or quit is requested; returns the exit code (0; 1 when not open).
    int run();
    // One frame that lasts the given seconds whatever the clock says (tests and benchmarks step a fixed
    // time through the real window, events and drawing); false once the program is quitting.
    bool frame(double seconds);
    // The next drawn frame is also saved as a PNG, read back before it is presented. Nothing is saved
    // for a frame that is not drawn; a file that cannot be written is logged.
    void saveNextFrame(std::filesystem::path path) { capturePath_ = std::move(path); }

    [[nodiscard]] bool isOpen() const { return window_ != nullptr; }
    // Between the window and full screen at the desktop's resolution.
    void toggleFullScreen();
    [[nodiscard]] SDL_Window* window() const { return window_; }
    [[nodiscard]] SDL_Renderer* renderer() const { return renderer_; }
    // What draws the frames; nullptr while the window is closed.
    [[nodiscard]] Graphics* graphics() const { return graphics_.get(); }

private:
    void pollEvents();
    void handle(const SDL_Event& event);
    void updatePaused();
    void setPaused(bool paused);
    void setFocused(bool focused);
    void quit();
    void draw();
    void saveFrame(int width, int height);
    void close();

    Engine& engine_;
    WindowSettings settings_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<Graphics> graphics_;
    bool paused_ = false;
    bool focused_ = true;
    bool minimised_ = false;
    bool unfocused_ = false;
    bool background_ = false;
    bool quitting_ = false;
    bool quitNotified_ = false;
    bool controllersTried_ = false;
    bool controllersStarted_ = false;
    std::filesystem::path capturePath_;
};

}  // namespace engine
