/*
 * Turns PNG or JPEG bytes into tightly packed RGBA pixels with SDL_image. decode() makes its cheap
 * checks first, then wraps the bytes in a memory stream, decodes them, converts the surface to one
 * pixel format and copies it row by row. headerSize() reads the dimensions by hand, without a
 * codec, so decode() can refuse a huge picture before memory is taken for it. The stream and
 * surfaces sit in owning pointers, which free them on every early return.
 */
#include "engine/Image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <memory>
#include <mutex>

namespace engine {

namespace {

// Callers of decode() may pass no error string, so every reason goes through this null check.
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

std::optional<std::pair<int, int>> Image::headerSize(std::string_view bytes) {
    // The cast matters where char is signed: 0xFF would otherwise compare as -1.
    const auto byte = [&bytes](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    // Big-endian reads, as both formats store their numbers. Neither this nor be16 checks the
    // range, so the caller must know the bytes are there. The bytes 01 90 read by be16 give 400.
    const auto be32 = [&](std::size_t i) {
        return (std::uint32_t{byte(i)} << 24) | (std::uint32_t{byte(i + 1)} << 16) |
               (std::uint32_t{byte(i + 2)} << 8) | std::uint32_t{byte(i + 3)};
    };
    const auto be16 = [&](std::size_t i) {
        return (std::uint32_t{byte(i)} << 8) | std::uint32_t{byte(i + 1)};
    };
    static constexpr std::string_view kPng("\x89PNG\r\n\x1a\n", 8);
    // 24 bytes cover the signature (8), the chunk's length and type (4 each), the width at 16 and
    // the height at 20.
    if (bytes.size() >= 24 && bytes.substr(0, 8) == kPng && bytes.substr(12, 4) == "IHDR") {
        const std::uint32_t w = be32(16);
        const std::uint32_t h = be32(20);
        // Larger values would not fit the int they are returned in.
        if (w > 0 && h > 0 && w <= 0x7fffffffu && h <= 0x7fffffffu) {
            return std::pair<int, int>(static_cast<int>(w), static_cast<int>(h));
        }
        return std::nullopt;
    }
    if (bytes.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) {
        return std::nullopt;
    }
    // JPEG: walk the marker segments to the first start of frame (SOF0..SOF15 but DHT, JPG and DAC).
    std::size_t i = 2;
    // Four bytes are a marker and its length field. Data that ends before a frame header leaves
    // the loop and gives nullopt.
    while (i + 4 <= bytes.size()) {
        if (byte(i) != 0xFF) {
            return std::nullopt;
        }
        const std::uint8_t marker = byte(i + 1);
        // Fill bytes may stand before a marker. Moving by one lets the second FF be tried as the
        // marker's start.
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        // These markers stand alone, with no length field to skip by.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            i += 2;
            continue;
        }
        const std::uint32_t length = be16(i + 2);
        // The length counts its own two bytes, so less than 2 is malformed. A length of 16 moves i
        // by 18, marker included.
        if (length < 2) {
            return std::nullopt;
        }
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // After marker and length come one byte of precision, then the height at i + 5 and the
            // width at i + 7, height first.
            if (i + 9 > bytes.size()) {
                return std::nullopt;
            }
            const std::uint32_t h = be16(i + 5);
            const std::uint32_t w = be16(i + 7);
            if (w == 0 || h == 0) {
                return std::nullopt;
            }
            return std::pair<int, int>(static_cast<int>(w), static_cast<int>(h));
        }
        i += 2 + length;
    }
    return std::nullopt;
}

std::optional<Image> Image::decode(std::string_view bytes, std::string* error, std::int64_t maxPixels) {
    // The codec libraries are loaded once; doing it lazily from two threads at a time is not safe.
    static std::once_flag codecsLoaded;
    std::call_once(codecsLoaded, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });

    if (bytes.empty()) {
        fail(error, "no image bytes");
        return std::nullopt;
    }
    // SDL takes the size as an int.
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
        fail(error, "image bytes too large");
        return std::nullopt;
    }
    // Without a limit the header is not read here, and the codec alone judges the data.
    if (maxPixels > 0) {
        const std::optional<std::pair<int, int>> size = headerSize(bytes);
        if (!size) {
            fail(error, "no PNG or JPEG header with a picture size");
            return std::nullopt;
        }
        // Multiplied in 64 bits: even 65535 x 65535 is more than 32 bits signed can hold.
        if (std::int64_t{size->first} * std::int64_t{size->second} > maxPixels) {
            fail(error, "picture of " + std::to_string(size->first) + "x" + std::to_string(size->second) +
                            " pixels is larger than allowed");
            return std::nullopt;
        }
    }
    // The stream reads the caller's bytes in place, so they must stay alive until decoding is
    // done.
    RWPtr rw(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())));
    if (!rw) {
        fail(error, SDL_GetError());
        return std::nullopt;
    }
    const char* type = nullptr;
    // Both tests put the stream back where it was. The type found is passed on, so no other
    // format's decoder is tried.
    if (IMG_isPNG(rw.get()) != 0) {
        type = "PNG";
    } else if (IMG_isJPG(rw.get()) != 0) {
        type = "JPG";
    } else {
        fail(error, "not a PNG or JPEG image");
        return std::nullopt;
    }
    // The 0 leaves closing the stream to rw; with 1 it would be closed twice.
    SurfacePtr loaded(IMG_LoadTyped_RW(rw.get(), 0, type));
    if (!loaded) {
        fail(error, std::string("undecodable ") + type + " image: " + SDL_GetError());
        return std::nullopt;
    }
    // RGBA32 means the byte order R, G, B, A in memory on any processor, as Image promises.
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
    // Copied by row because pitch, the distance between rows in the surface, may include padding:
    // 3 pixels need 12 bytes, but the next row may start later.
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
