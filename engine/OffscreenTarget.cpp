/*
 * Draws frames into memory: the surface holds the pixels, and Graphics reaches them through a
 * software renderer. pixel() and savePng() read the surface directly, so they show what the last
 * draw() left there.
 */
#include "engine/OffscreenTarget.h"

#include "engine/Screen.h"

#include <SDL_image.h>
#include <fmt/format.h>

#include <cstring>
#include <stdexcept>

namespace engine {

OffscreenTarget::OffscreenTarget(int width, int height) {
    surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!surface_) {
        throw std::runtime_error(fmt::format("No {}x{} drawing surface: {}", width, height, SDL_GetError()));
    }
    renderer_ = SDL_CreateSoftwareRenderer(surface_.get());
    if (renderer_ == nullptr) {
        throw std::runtime_error(fmt::format("No software renderer: {}", SDL_GetError()));
    }
    graphics_ = std::make_unique<Graphics>(renderer_);
}

OffscreenTarget::~OffscreenTarget() {
    // Graphics was built on the renderer, so it goes first; surface_, the renderer's target, is
    // released after this body.
    graphics_.reset();
    SDL_DestroyRenderer(renderer_);
}

void OffscreenTarget::draw() {
    Screen::setSize(surface_->w, surface_->h);
    graphics_->drawFrame();
    // SDL may queue drawing commands; without the flush the surface could be read before they
    // reach it.
    SDL_RenderFlush(renderer_);
}

SDL_Color OffscreenTarget::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) {
        return {0, 0, 0, 0};
    }
    // Rows are pitch bytes apart, which can be more than four times the width.
    const auto* row =
        static_cast<const std::uint8_t*>(surface_->pixels) + static_cast<std::ptrdiff_t>(y) * surface_->pitch;
    std::uint32_t value = 0;
    std::memcpy(&value, row + static_cast<std::ptrdiff_t>(x) * 4, 4);
    SDL_Color c{};
    SDL_GetRGBA(value, surface_->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

bool OffscreenTarget::savePng(const std::filesystem::path& path, std::string* error) const {
    if (IMG_SavePNG(surface_.get(), path.c_str()) != 0) {
        if (error != nullptr) {
            *error = fmt::format("{}: {}", path.string(), IMG_GetError());
        }
        return false;
    }
    return true;
}

}  // namespace engine
