#pragma once
// Image: PNG or JPEG bytes decoded into RGBA pixels. Used for pictures that arrive as outside data
// (avatars, achievement images), so anything that is not a whole, decodable PNG or JPEG is a clear failure
// rather than a crash. Needs no window; safe to call from worker threads.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

struct Image {
    int width = 0;
    int height = 0;
    // Row-major, top row first, 4 bytes per pixel in the order R, G, B, A.
    std::vector<std::uint8_t> pixels;

    // nullopt when the bytes are not a PNG or JPEG image that decodes whole; *error then says why. With
    // maxPixels above 0, a picture whose header names more pixels than that is refused before any pixel is
    // decoded (a small file can claim a huge picture).
    static std::optional<Image> decode(std::string_view bytes, std::string* error = nullptr,
                                       std::int64_t maxPixels = 0);

    // The width and height a PNG's or JPEG's header names; nullopt when none is found.
    static std::optional<std::pair<int, int>> headerSize(std::string_view bytes);
};

}  // namespace engine
