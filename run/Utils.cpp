/*
 * Builds picture sprites in two steps, decoding and wrapping, with both failures logged and
 * returned as an empty sprite.
 */
#include "run/Utils.h"

#include "engine/Image.h"
#include "engine/Log.h"

namespace game::Utils {

engine::Sprite GetSpriteFromBytes(std::string_view bytes) {
    // The byte limit is tested before any decoding; exactly 1048576 bytes still pass, one more is
    // refused.
    if (bytes.size() > MAX_PICTURE_BYTES) {
        engine::Log::warning("A picture of {} bytes was not read", bytes.size());
        return {};
    }
    std::string error;
    const std::optional<engine::Image> image = engine::Image::decode(bytes, &error, MAX_PICTURE_PIXELS);
    if (!image) {
        engine::Log::warning("A picture could not be read: {}", error);
        return {};
    }
    return GetSpriteFromImage(*image);
}

engine::Sprite GetSpriteFromImage(const engine::Image& image) {
    engine::Sprite sprite;
    sprite.art = engine::Art::fromImage(image, "picture");
    return sprite;
}

}  // namespace game::Utils
