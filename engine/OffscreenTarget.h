#pragma once
// OffscreenTarget: an SDL software surface of a fixed size with a renderer and a Graphics over it, for
// drawing without a window (tests, benchmarks, screenshots). Reads pixels back and saves PNGs.

#include "engine/Art.h"
#include "engine/Colour.h"
#include "engine/Graphics.h"

#include <SDL_render.h>

#include <filesystem>
#include <memory>
#include <string>

namespace engine {

class OffscreenTarget {
public:
    // Throws std::runtime_error when the surface or its renderer cannot be made.
    OffscreenTarget(int width, int height);
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;
    ~OffscreenTarget();

    // Sets Screen's size to the surface's and draws the frame.
    void draw();

    [[nodiscard]] int width() const { return surface_->w; }
    [[nodiscard]] int height() const { return surface_->h; }
    [[nodiscard]] Graphics& graphics() { return *graphics_; }
    [[nodiscard]] SDL_Surface* surface() const { return surface_.get(); }
    // The pixel at (x, y), x right and y down from the top left; clear for a point outside.
    [[nodiscard]] SDL_Color pixel(int x, int y) const;
    // False with *error set when the file cannot be written.
    bool savePng(const std::filesystem::path& path, std::string* error = nullptr) const;

private:
    SurfacePtr surface_;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<Graphics> graphics_;
};

}  // namespace engine
