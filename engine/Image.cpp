#include "engine/Image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <memory>
#include <mutex>

namespace engine {

namespace {

void fail(std::string* error, std::string_view reason) {
    if (error != nullptr) {
        *error = reason;
    }
}

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

struct RWDeleter {
    void operator()(SDL_RWops* rw) const { SDL_RWclose(rw); }
};
using RWPtr = std::unique_ptr<SDL_RWops, RWDeleter>;

}  // namespace

std::optional<Image> Image::decode(std::string_view bytes, std::string* error) {
    // The codec libraries are loaded once; doing it lazily from two threads at a time is not safe.
    static std::once_flag codecsLoaded;
    std::call_once(codecsLoaded, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });

    if (bytes.empty()) {
        fail(error, "no image bytes");
        return std::nullopt;
    }
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
        fail(error, "image bytes too large");
        return std::nullopt;
    }
    RWPtr rw(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())));
    if (!rw) {
        fail(error, SDL_GetError());
        return std::nullopt;
    }
    const char* type = nullptr;
    if (IMG_isPNG(rw.get()) != 0) {
        type = "PNG";
    } else if (IMG_isJPG(rw.get()) != 0) {
        type = "JPG";
    } else {
        fail(error, "not a PNG or JPEG image");
        return std::nullopt;
    }
    SurfacePtr loaded(IMG_LoadTyped_RW(rw.get(), 0, type));
    if (!loaded) {
        fail(error, std::string("undecodable ") + type + " image: " + SDL_GetError());
        return std::nullopt;
    }
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) {
        fail(error, std::string("cannot convert image: ") + SDL_GetError());
        return std::nullopt;
    }
    if (rgba->w <= 0 || rgba->h <= 0) {
        fail(error, "image without pixels");
        return std::nullopt;
    }

    Image image;
    image.width = rgba->w;
    image.height = rgba->h;
    const auto rowBytes = static_cast<std::size_t>(rgba->w) * 4;
    image.pixels.resize(rowBytes * static_cast<std::size_t>(rgba->h));
    const bool mustLock = SDL_MUSTLOCK(rgba.get());
    if (mustLock && SDL_LockSurface(rgba.get()) != 0) {
        fail(error, std::string("cannot read image pixels: ") + SDL_GetError());
        return std::nullopt;
    }
    const auto* source = static_cast<const std::uint8_t*>(rgba->pixels);
    for (int row = 0; row < rgba->h; ++row) {
        std::memcpy(image.pixels.data() + rowBytes * static_cast<std::size_t>(row),
                    source + static_cast<std::ptrdiff_t>(row) * rgba->pitch, rowBytes);
    }
    if (mustLock) {
        SDL_UnlockSurface(rgba.get());
    }
    return image;
}

}  // namespace engine
